// Error messages of the Oracle driver.
#include "oradriver/OraErrors.h"

#include "ociapi/TextConverter.h"
#include "oradriver/OciLibrary.h"
#include "rtl/Platform.h"

#include <cstdio>
#include <cstring>

namespace ora {

fd::EFDException driverError(DriverError number, const std::string& text, std::string context) {
    return fd::EFDException(
        number, std::string(driverPrefix) + "-" + std::to_string(int(number)) + ". " + text,
        std::move(context));
}

fd::EFDException loadFailure(const std::string& path, const std::string& reason) {
    return driverError(
        errLoadFailed,
        "ベンダ ライブラリ [" + path + "] を読み込めません。" + reason +
            "ヒント: PATH またはアプリケーションの EXE ディレクトリに含まれているか、" +
            std::string(rtl::platform::processBitness) + " ビットであるかを確認してください。",
        "dlopen");
}

namespace {
std::string decodeRecord(const std::string& raw, sb4 code, oci::TextConverter* converter) {
    if (!converter)
        return raw;
    try {
        return converter->decode(raw);
    } catch (const oci::ConversionError& e) {
        std::string text;
        try {
            text = converter->decode(std::string_view(raw).substr(0, e.offset()));
        } catch (const oci::ConversionError&) {
        }
        char number[16];
        std::snprintf(number, sizeof number, "ORA-%05d", int(code));
        if (text.rfind(number, 0) != 0)
            text = std::string(number) + ": " + text;
        return text + " (以降のテキストは " + std::string(converter->characterSet().name) +
               " として読めません)";
    }
}
} // namespace

ClientRecord readErrorRecord(const OciApi& api, void* handle, ub4 htype,
                             oci::TextConverter* converter) {
    ClientRecord record;
    if (!handle)
        return record;
    OraText buffer[OCI_ERROR_MAXMSG_SIZE2] = {};
    // OCI_ERROR here means the text was cut to the buffer; what fits is kept.
    const sword status =
        api.OCIErrorGet(handle, 1, nullptr, &record.code, buffer, sizeof buffer, htype);
    if (status != OCI_SUCCESS && status != OCI_SUCCESS_WITH_INFO && status != OCI_ERROR) {
        record.code = 0;
        return record;
    }
    buffer[sizeof buffer - 1] = 0;
    std::string raw(reinterpret_cast<const char*>(buffer));
    while (!raw.empty() && std::strchr(" \t\r\n", raw.back()))
        raw.pop_back();
    record.text = decodeRecord(raw, record.code, converter);
    return record;
}

sword check(const OciApi& api, sword status, void* handle, ub4 htype, const char* action,
            oci::TextConverter* converter, ClientRecord* warning) {
    if (status == OCI_SUCCESS)
        return status;
    if (status == OCI_SUCCESS_WITH_INFO) {
        if (warning) {
            ClientRecord record = readErrorRecord(api, handle, htype, converter);
            if (record.code != 0 || !record.text.empty())
                *warning = std::move(record);
        }
        return status;
    }
    if (status == OCI_ERROR) {
        ClientRecord record = readErrorRecord(api, handle, htype, converter);
        if (record.code != 0)
            throw fd::EOCINativeException(record.code,
                                          std::string(driverPrefix) + " " + record.text, action);
    }
    throw driverError(errClientCallFailed,
                      std::string(action) + " が失敗しました (OCI ステータス " +
                          std::to_string(status) + ")。",
                      action);
}

} // namespace ora
