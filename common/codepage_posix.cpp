#include <iconv.h>

#include <string>
#include <vector>

#include "common/codepage.h"

namespace tolvin {

namespace {

// One direction of iconv. A fresh shift state for every text; input that
// has no character of the target fails (no transliteration is asked for).
class IconvDirection {
public:
    IconvDirection(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
    ~IconvDirection() {
        if (valid()) iconv_close(handle_);
    }
    IconvDirection(const IconvDirection&) = delete;
    IconvDirection& operator=(const IconvDirection&) = delete;

    bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    std::optional<std::string> Convert(std::string_view bytes) const {
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        std::string in(bytes);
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

class IconvCodepage final : public Codepage {
public:
    IconvCodepage(unsigned number, const std::string& name)
        : number_(number), toUtf8_("UTF-8", name.c_str()), fromUtf8_(name.c_str(), "UTF-8") {}

    bool valid() const { return toUtf8_.valid() && fromUtf8_.valid(); }
    unsigned Number() const override { return number_; }
    std::optional<std::string> ToUtf8(std::string_view bytes) const override { return toUtf8_.Convert(bytes); }
    std::optional<std::string> FromUtf8(std::string_view text) const override { return fromUtf8_.Convert(text); }

private:
    unsigned number_;
    IconvDirection toUtf8_;
    IconvDirection fromUtf8_;
};

}  // namespace

std::unique_ptr<Codepage> OpenCodepage(unsigned number) {
    auto codepage = std::make_unique<IconvCodepage>(number, "CP" + std::to_string(number));
    if (!codepage->valid()) return nullptr;
    return codepage;
}

}  // namespace tolvin
