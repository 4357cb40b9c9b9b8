#include "app/texts.h"

#include <array>
#include <cstdio>
#include <vector>

namespace tolvin {

namespace {

constexpr std::size_t kMessageCount = kLastMessageText - kFirstMessageText + 1;

const std::array<std::string, kMessageCount> kEnglish = {
    "Can not open the disk!",
    "Error read sector %d:",
    "Error write sector %d:",
    "Tahoma",
    "Select a 16-bit color bitmap file, 208*17 pixels.",
    "* This is the new OS.",
    "* This is OS %d.",
    "LoadImage Failed!",
    "TOLVIN v%d.%d%d successfully installed to disk %d!",
    "TOLVIN successfully configged!",
    "File saved successfully! This file can be chainloaded by GRUB4DOS.",
    "This will install the default MBR of Microsoft Windows. Continue?",
    "MBR successfully rebuilt!",
    "Invalid resource data!",
    "This key is not supported by Int 16h, please re-select.",
    "Current version: %s",
};

const std::array<std::string, kMessageCount> kChinese = {
    "无法打开指定磁盘！",
    "读取扇区 %d 错误：",
    "写入扇区 %d 错误：",
    "宋体",
    "你选择的图片大小为：宽 %d * 高 %d",
    "* 这是新添加的系统.",
    "* 这是第 %d 个系统.",
    "加载图片失败！",
    "TOLVIN v%d.%d%d 成功安装到磁盘 %d ！",
    "成功修改 TOLVIN 配置！",
    "文件已成功保存！该文件可被 GRUB4DOS 加载启动。",
    "将清除当前 MBR，然后建立起 Windows 默认的引导代码。继续吗？",
    "已成功重建主引导记录（MBR）。",
    "资源数据无效！",
    "此键不被 Int 16h 支持，请重新选择按键！",
    "当前已安装版本: %s",
};

// Replaces each %d in order with the next argument; other text is copied.
std::string Substitute(const std::string& format, const std::vector<long long>& args) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 'd' && next < args.size()) {
            out += std::to_string(args[next++]);
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

}  // namespace

const std::string& MessageText(int id, Language language) {
    static const std::string kNone;
    if (id < kFirstMessageText || id > kLastMessageText) return kNone;
    const auto& table = language == Language::SimplifiedChinese ? kChinese : kEnglish;
    return table[static_cast<std::size_t>(id - kFirstMessageText)];
}

std::string FormatText(const std::string& format, long long a) { return Substitute(format, {a}); }
std::string FormatText(const std::string& format, long long a, long long b) { return Substitute(format, {a, b}); }

}  // namespace tolvin
