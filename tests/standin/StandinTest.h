// The stand-in contract test class and the helpers its files share: one QtTest
// class whose cases are defined in ConnectTest.cpp, CharsetTest.cpp,
// StatementTest.cpp, OracleSqlTest.cpp, LobTest.cpp, OwnNamesTest.cpp and
// ModesAndAttributesTest.cpp, with the stand-in home set up in main.cpp.
#pragma once

#include "tests/support/OciClient.h"

#include <QObject>
#include <QTemporaryDir>

#include <memory>

#include <pwd.h>
#include <unistd.h>

inline std::vector<unsigned char> pattern(std::size_t size, unsigned seed = 7) {
    std::vector<unsigned char> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>((i * seed) ^ (i >> 13));
    return bytes;
}

inline std::string osUser() {
    const passwd* pw = getpwuid(geteuid());
    return pw ? pw->pw_name : "";
}

class StandinTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void login_outcomes_data();
    void login_outcomes();
    void character_set_names_data();
    void character_set_names();
    void mismatched_character_set_pair_is_refused();
    void attribute_get_writes_exactly_the_attribute_width();
    void describe_reports_oracle_types();
    void statement_type_data();
    void statement_type();
    void iteration_count_rules();
    void blob_round_trip_data();
    void blob_round_trip();
    void large_blob_in_aligned_memory_round_trip_data();
    void large_blob_in_aligned_memory_round_trip();
    void blob_in_pieces_round_trip_data();
    void blob_in_pieces_round_trip();
    void pieces_that_cannot_be_taken_store_nothing_data();
    void pieces_that_cannot_be_taken_store_nothing();
    void pieces_are_taken_for_blob_columns_only();
    void null_blob_comes_back_with_null_indicator();
    void duplicate_key_names_the_constraint_and_keeps_the_first_row();
    void missing_and_existing_tables();
    void lobs_go_with_their_rows_and_tables();
    void held_locator_reads_its_rows_bytes_or_nothing_data();
    void held_locator_reads_its_rows_bytes_or_nothing();
    void store_killed_at_any_point_leaves_the_whole_row_or_none_data();
    void store_killed_at_any_point_leaves_the_whole_row_or_none();
    void lost_session_stores_nothing();
    void lob_read_fault_answers_in_pieces_or_short_data();
    void lob_read_fault_answers_in_pieces_or_short();
    void session_lost_during_a_store_leaves_all_or_nothing();
    void session_end_commits_open_work();
    void temporary_lobs_store_empty_and_refuse_what_is_not_offered();
    void session_lost_at_each_call_of_a_temporary_lob_store_leaves_all_or_nothing();
    void error_records_truncate_and_end();
    void invalid_handles_are_refused();
    void admin_command_reads_the_password_from_stdin_only();
    void refused_statements_data();
    void refused_statements();
    void accepted_statements_data();
    void accepted_statements();
    void empty_blob_is_empty_not_null();
    void text_bound_to_a_blob_spells_it_in_hexadecimal();
    void placeholder_named_like_an_internal_one_is_the_clients();
    void parse_error_offset_points_at_the_fault_data();
    void parse_error_offset_points_at_the_fault();
    void deep_nesting_is_refused_and_the_session_lives_on();
    void stored_values_take_the_column_type_data();
    void stored_values_take_the_column_type();
    void null_into_not_null_column_names_it_for_binds_too();
    void numbers_round_as_oracle_does_data();
    void numbers_round_as_oracle_does();
    void shift_jis_session_speaks_shift_jis();
    void text_crosses_in_the_client_set_data();
    void text_crosses_in_the_client_set();
    void text_the_client_set_lacks();
    void environment_takes_the_set_nls_lang_names_data();
    void environment_takes_the_set_nls_lang_names();
    void unimplemented_modes_are_refused_data();
    void unimplemented_modes_are_refused();
    void dynamic_fetch_is_refused_before_any_fetch();
    void bind_and_define_take_only_the_environment_charset_data();
    void bind_and_define_take_only_the_environment_charset();
    void tables_named_like_own_ones_are_the_clients_data();
    void tables_named_like_own_ones_are_the_clients();
    void alike_table_and_column_names_keep_their_own_lob_triggers();
    void schema_file_with_former_own_names_opens_with_its_values();
    void round_trips_follow_oracles_table_data();
    void round_trips_follow_oracles_table();
    void round_trips_are_counted_per_attachment();
    void link_speed_reads_the_environment_and_times_a_round_trip_data();
    void link_speed_reads_the_environment_and_times_a_round_trip();

private:
    // A session of scott kept across cases, since each login hashes the password;
    // logged in again when a case lost it. It holds no transaction between cases.
    Connection& scott();
    // The value files in scott's LOB folder, oldest first.
    std::vector<std::string> lobFiles() const;

    OciLibrary oci_;
    std::unique_ptr<Connection> scott_;
    QTemporaryDir home_;
    std::string homePath_;
};
