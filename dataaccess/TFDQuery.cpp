// Statement life cycle on top of a driver command: prepare, bind by name,
// execute (statements that change data in automatic-commit mode), fetch row
// by row into the fields.
#include "dataaccess/TFDQuery.h"

#include "base/Ascii.h"
#include "dataaccess/FDErrors.h"
#include "dataaccess/ParamMarkers.h"
#include "dataaccess/PhysIntf.h"
#include "dataaccess/TFDConnection.h"
#include "dataaccess/WaitCursorSignals.h"

#include <cassert>

namespace fd {

TFDQuery::TFDQuery(TFDConnection& connection) : connection_(&connection) {
    connection_->attach(this);
}

TFDQuery::~TFDQuery() {
    releaseCommand();
    if (connection_)
        connection_->detach(this);
}

void TFDQuery::sqlClear() {
    lines_.clear();
    textChanged();
}

void TFDQuery::sqlAdd(const std::string& line) {
    lines_.push_back(line);
    textChanged();
}

void TFDQuery::setSqlText(const std::string& text) {
    lines_.clear();
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines_.push_back(std::move(line));
        start = end + 1;
    }
    textChanged();
}

std::string TFDQuery::sqlText() const {
    std::string text;
    for (const auto& line : lines_) {
        text += line;
        text += '\n';
    }
    return text;
}

void TFDQuery::textChanged() {
    close();
    params_.clear();
    for (auto& name : findParamMarkers(sqlText()))
        params_.push_back(std::make_unique<TFDParam>(std::move(name)));
}

TFDParam& TFDQuery::paramByName(std::string_view name) {
    for (auto& param : params_)
        if (base::equalsIgnoringCase(param->name(), name))
            return *param;
    throw compError(compParamNotFound, "パラメータ [" + std::string(name) + "] が見つかりません。");
}

TField& TFDQuery::fieldByName(std::string_view name) {
    for (auto& field : fields_)
        if (base::equalsIgnoringCase(field->name(), name))
            return *field;
    throw compError(compFieldNotFound, "フィールド [" + std::string(name) + "] が見つかりません。");
}

void TFDQuery::prepareCommand() {
    assert(connection_);
    WaitCursorScope busy;
    connection_->open();
    command_ = connection_->phys().createCommand();
    command_->prepare(sqlText());
}

void TFDQuery::executeCommand() {
    std::vector<PhysBind> binds;
    binds.reserve(params_.size());
    for (const auto& param : params_) {
        PhysBind bind{param->name(), BindKind::Integer, param->isNull(), 0, nullptr};
        switch (param->dataType()) {
        case TFDParam::DataType::Unknown:
            throw compError(compParamTypeUnknown,
                            "パラメータ [" + param->name() + "] のデータ型が不明です。");
        case TFDParam::DataType::Integer:
            bind.integer = param->asInteger();
            break;
        case TFDParam::DataType::Blob:
            bind.kind = BindKind::Blob;
            bind.bytes = &param->asBytes();
            bind.source = param->asSource();
            break;
        }
        binds.push_back(std::move(bind));
    }
    WaitCursorScope busy;
    // Automatic commit is for statements that change data; a query commits
    // nothing, so it must not end the session's open transaction either.
    command_->execute(binds, !command_->returnsRows());
}

void TFDQuery::fetchRow() {
    WaitCursorScope busy;
    if (!command_->fetch(row_, blobsOnDemand_)) {
        eof_ = true;
        return;
    }
    assert(row_.size() == fields_.size());
    for (std::size_t i = 0; i < fields_.size(); ++i)
        fields_[i]->setValue(std::move(row_[i]));
}

void TFDQuery::execSQL() {
    close();
    try {
        prepareCommand();
        executeCommand();
    } catch (...) {
        releaseCommand();
        throw;
    }
    releaseCommand();
}

void TFDQuery::open() {
    if (active_)
        return;
    try {
        prepareCommand();
        executeCommand();
        if (!command_->returnsRows())
            throw compError(compNoActiveResult, "コマンドは結果セットを返しません。");
        for (const auto& column : command_->columns())
            fields_.push_back(std::make_unique<TField>(column.name, column.kind));
        eof_ = false;
        fetchRow();
    } catch (...) {
        releaseCommand();
        throw;
    }
    active_ = true;
}

void TFDQuery::next() {
    if (!active_ || eof_)
        return;
    fetchRow();
}

void TFDQuery::close() {
    if (!active_)
        return;
    WaitCursorScope busy;
    releaseCommand();
}

void TFDQuery::releaseCommand() noexcept {
    command_.reset();
    fields_.clear();
    row_.clear();
    active_ = false;
    eof_ = true;
}

void TFDQuery::connectionDestroyed() noexcept {
    releaseCommand();
    connection_ = nullptr;
}

} // namespace fd
