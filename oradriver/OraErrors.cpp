// Error messages of the Oracle driver.
#include "oradriver/OraErrors.h"

#include "oradriver/OciLibrary.h"
#include "rtl/Platform.h"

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

std::string readErrorRecord(const OciApi& api, void* handle, ub4 htype, sb4& code) {
    code = 0;
    if (!handle)
        return {};
    OraText buffer[OCI_ERROR_MAXMSG_SIZE2] = {};
    // OCI_ERROR here means the text was cut to the buffer; what fits is kept.
    const sword status = api.OCIErrorGet(handle, 1, nullptr, &code, buffer, sizeof buffer, htype);
    if (status != OCI_SUCCESS && status != OCI_ERROR) {
        code = 0;
        return {};
    }
    buffer[sizeof buffer - 1] = 0;
    std::string text(reinterpret_cast<const char*>(buffer));
    while (!text.empty() && std::strchr(" \t\r\n", text.back()))
        text.pop_back();
    return text;
}

sword check(const OciApi& api, sword status, void* handle, ub4 htype, const char* action) {
    if (status == OCI_SUCCESS || status == OCI_SUCCESS_WITH_INFO)
        return status;
    if (status == OCI_ERROR) {
        sb4 code = 0;
        std::string text = readErrorRecord(api, handle, htype, code);
        if (code != 0)
            throw fd::EOCINativeException(code, std::string(driverPrefix) + " " + text, action);
    }
    throw driverError(errClientCallFailed,
                      std::string(action) + " が失敗しました (OCI ステータス " +
                          std::to_string(status) + ")。",
                      action);
}

} // namespace ora
