// The contract test class: the cases in main.cpp go through the program's own
// data-access layer and driver; those in ClientCalls.cpp make the client calls
// themselves, for answers the driver never asks for but a client can tell.
#pragma once

#include "tests/support/OciClient.h"
#include "tests/support/StandinFixture.h"

#include <QObject>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace fd {
class TFDConnection;
class TFDQuery;
} // namespace fd
namespace ora {
class TFDPhysOracleDriverLink;
}

// The code of the first error record on `err`, 0 if none.
inline sb4 errorCode(OciLibrary& oci, OCIError* err) {
    sb4 code = 0;
    OraText text[OCI_ERROR_MAXMSG_SIZE2] = {};
    if (oci.OCIErrorGet(err, 1, nullptr, &code, text, sizeof text, OCI_HTYPE_ERROR) != OCI_SUCCESS)
        return 0;
    return code;
}

struct Backend {
    QString name;
    std::string library, database, user, password;
};

class ContractTest : public QObject {
    Q_OBJECT
public:
    explicit ContractTest(bool realOracle);
    ~ContractTest() override;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void blob_round_trip_data();
    void blob_round_trip();
    void empty_content_is_stored_as_null();
    void duplicate_key_is_ora_00001();
    void missing_table_is_ora_00942();

    // ClientCalls.cpp
    void lob_read_past_the_end_reads_nothing_data();
    void lob_read_past_the_end_reads_nothing();
    void column_name_outlives_its_parameter_descriptor();
    void undefined_mode_is_ora_24300_data();
    void undefined_mode_is_ora_24300();
    void attribute_the_handle_lacks_is_ora_24315_data();
    void attribute_the_handle_lacks_is_ora_24315();
    void prefetch_rows_read_back_as_set();
    void lob_prefetch_on_a_blob_define_reads_back_as_set();
    void callback_that_stops_a_store_is_ora_24343();
    void exit_handlers_free_handles_after_the_library_cleaned_up();

    // OdpiCalls.cpp
    void blob_by_temporary_locator_and_number_in_oracles_format_round_trip();
    void commit_and_rollback_by_call();
    void attributes_odpi_asks_for_are_answered();
    void thread_keys_character_width_and_server_release();

    // SqlForms.cpp
    void accepted_forms_data();
    void accepted_forms();
    void refusals_data();
    void refusals();
    void parse_errors_carry_the_offset_data();
    void parse_errors_carry_the_offset();
    void deep_nesting_is_refused_and_the_session_lives_on();

private:
    void run(const std::string& sql);
    void store(int key, const QByteArray& content);
    void createFormsTable(); // SqlForms.cpp

    const bool realOracle_;
    std::unique_ptr<testsupport::StandinFixture> standin_;
    Backend backend_;
    std::unique_ptr<fd::TFDConnection> connection_;
    std::unique_ptr<ora::TFDPhysOracleDriverLink> link_;
    std::unique_ptr<fd::TFDQuery> query_;
    QTemporaryDir files_;
    OciLibrary oci_;
    std::unique_ptr<Connection> client_; // the session of the cases that make their own calls
};
