// The driver against every legal answer of a client, through the scripted
// client over the stand-in and the data-access components above the driver.
#pragma once

#include "tests/support/StandinFixture.h"

#include <QObject>

#include <memory>

namespace fd {
class TFDConnection;
}

class DriverAnswersTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void blob_is_read_whole_however_the_client_answers_data();
    void blob_is_read_whole_however_the_client_answers();
    void a_blob_on_demand_streams_to_a_file_whole();
    void a_blob_left_for_later_is_read_only_while_its_row_is_current();
    void a_read_that_stops_short_is_an_error_naming_the_shortfall();
    void a_large_file_goes_in_pieces_and_comes_back_whole_data();
    void a_large_file_goes_in_pieces_and_comes_back_whole();
    void a_file_changed_between_loading_and_the_statement_stores_nothing();
    void a_value_that_cannot_be_read_fails_the_store_for_its_own_reason();
    void every_call_may_answer_with_a_warning();
    void a_query_never_commits_and_a_change_always_does();
    void text_crosses_in_the_client_character_set();
    void text_the_client_set_cannot_hold_is_refused_before_sending();
    void an_unreadable_error_text_keeps_its_number();

private:
    std::unique_ptr<fd::TFDConnection> open(const std::string& characterSet = {});

    testsupport::StandinFixture standin_;
};
