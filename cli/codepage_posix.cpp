#include <iconv.h>

#include <cerrno>
#include <string>
#include <vector>

#include "cli/codepage.h"

namespace tolvin::cli {

namespace {

class IconvConverter final : public CodepageConverter {
public:
    explicit IconvConverter(iconv_t handle) : handle_(handle) {}
    ~IconvConverter() override { iconv_close(handle_); }

    std::optional<std::string> ToUtf8(const std::string& bytes) override {
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);   // a fresh shift state for each text
        std::string in = bytes;
        std::vector<char> out(bytes.size() * 4 + 16);
        char* from = in.data();
        std::size_t fromLeft = in.size();
        char* to = out.data();
        std::size_t toLeft = out.size();
        if (iconv(handle_, &from, &fromLeft, &to, &toLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
        if (iconv(handle_, nullptr, nullptr, &to, &toLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
        return std::string(out.data(), to);
    }

private:
    iconv_t handle_;
};

}  // namespace

std::unique_ptr<CodepageConverter> OpenCodepage(unsigned codepage) {
    const std::string name = "CP" + std::to_string(codepage);
    const iconv_t handle = iconv_open("UTF-8", name.c_str());
    if (handle == reinterpret_cast<iconv_t>(-1)) return nullptr;
    return std::make_unique<IconvConverter>(handle);
}

}  // namespace tolvin::cli
