#include "app/texts.h"

#include <algorithm>
#include <map>
#include <utility>

namespace tolvin {

namespace {

using namespace std::string_view_literals;

constexpr TextRow kRows[] = {
    {kTextDefaultEntryList, "Last select\0Default OS"sv, "上一次选择\0默认系统"sv},
    {kTextBootTypeList,
     "PBR or PBR file\0MBR\0GRLDR/GRLDR.MBR\0NTLDR/BOOTMGR\0Syslinux(LDLINUX.BIN)\0PLoP Boot Manager\0General"sv,
     "PBR 或其导出文件\0MBR 类型\0GRLDR/GRLDR.MBR\0NTLDR/BOOTMGR\0Syslinux(LDLINUX.BIN)\0PLoP Boot Manager\0其它通用类型"sv},
    {kTextColourList,
     "Black\0DarkBlue\0DarkGreen\0DarkCyan\0DarkRed\0DarkPurple\0Brown\0Gray\0DarkGray\0Blue\0Green\0Cyan\0Red\0"
     "Purple\0Yellow\0White"sv,
     "黑色\0深蓝\0深绿\0深青\0暗红\0暗紫\0棕色\0灰色\0深灰\0亮蓝\0亮绿\0亮青\0亮红\0亮紫\0黄色\0白色"sv},
    {kTextCannotOpenDisk, "Can not open the disk!", "无法打开指定磁盘！"},
    {kTextErrorReadSector, "Error read sector %d:", "读取扇区 %d 错误："},
    {kTextErrorWriteSector, "Error write sector %d:", "写入扇区 %d 错误："},
    {kTextFontFace, "Tahoma", "宋体"},
    {kTextBitmapHint, "Select a 16-bit color bitmap file, 208*17 pixels.", "你选择的图片大小为：宽 %d * 高 %d"},
    {kTextNewOs, "* This is the new OS.", "* 这是新添加的系统."},
    {kTextOsNumber, "* This is OS %d.", "* 这是第 %d 个系统."},
    {kTextLoadImageFailed, "LoadImage Failed!", "加载图片失败！"},
    {kTextInstalled, "TOLVIN v%d.%d%d successfully installed to disk %d!", "TOLVIN v%d.%d%d 成功安装到磁盘 %d ！"},
    {kTextConfigured, "TOLVIN successfully configged!", "成功修改 TOLVIN 配置！"},
    {kTextFileSaved, "File saved successfully! This file can be chainloaded by GRUB4DOS.",
     "文件已成功保存！该文件可被 GRUB4DOS 加载启动。"},
    {kTextRebuildQuestion, "This will install the default MBR of Microsoft Windows. Continue?",
     "将清除当前 MBR，然后建立起 Windows 默认的引导代码。继续吗？"},
    {kTextMbrRebuilt, "MBR successfully rebuilt!", "已成功重建主引导记录（MBR）。"},
    {kTextInvalidResource, "Invalid resource data!", "资源数据无效！"},
    {kTextKeyNotSupported, "This key is not supported by Int 16h, please re-select.", "此键不被 Int 16h 支持，请重新选择按键！"},
    {kTextCurrentVersion, "Current version: %s", "当前已安装版本: %s"},

    {kTextSectorSizeRefused,
     "The disk's sectors are %d bytes long; sector 0 can only be handled on disks with sectors of 512 to 4096 bytes.",
     "该磁盘的扇区大小为 %d 字节；只能处理扇区大小为 512 到 4096 字节的磁盘的 0 扇区。"},
    {kTextMbrVerifyFailed, "Sector 0 reads back differently from what was written: the MBR was not rebuilt.",
     "读回的 0 扇区与写入的内容不一致：主引导记录（MBR）未能重建。"},
    {kTextNoDiskSelected, "No disk is selected.", "未选择磁盘。"},
    {kTextPreviewSurfaceFailed, "Cannot create the preview drawing surface.", "无法创建预览绘图表面。"},
    {kTextMenuFontFailed, "Cannot create the menu font: %s", "无法创建菜单字体：%s"},
    {kTextImageSectorSize, "the loader image is laid out in 512-byte sectors; this disk has %d-byte sectors",
     "引导程序映像按 512 字节扇区布局；该磁盘的扇区为 %d 字节"},
    {kTextVersionNotReadable, "the settings of this version cannot be read", "无法读取此版本的设置"},
    {kTextAuxLbaZero, "auxLba is 0", "auxLba 为 0"},
    {kTextDataSectorsUnreadable, "the data sectors could not be read", "无法读取数据扇区"},
    {kTextNoPlacement, "The image cannot be placed with auxLba %s.", "无法按 auxLba %s 放置映像。"},
    {kTextCannotWriteFile, "Cannot write the file %s:", "无法写入文件 %s："},
};

const TextRow* FindRow(int id) {
    const auto it = std::find_if(std::begin(kRows), std::end(kRows), [id](const TextRow& row) { return row.id == id; });
    return it == std::end(kRows) ? nullptr : it;
}

std::string_view Pick(const TextRow& row, Language language) {
    return language == Language::SimplifiedChinese ? row.chinese : row.english;
}

std::string ArgText(const TextArg& arg) {
    if (const auto* number = std::get_if<long long>(&arg)) return std::to_string(*number);
    return std::get<std::string>(arg);
}

}  // namespace

std::span<const TextRow> TextRows() { return kRows; }

const std::string& MessageText(int id, Language language) {
    // Built once per text on first use; the rows themselves never change.
    static std::map<std::pair<int, Language>, std::string> cache;
    static const std::string kNone;
    const TextRow* row = FindRow(id);
    if (!row) return kNone;
    auto [it, added] = cache.try_emplace({id, language});
    if (added) it->second = std::string(Pick(*row, language));
    return it->second;
}

std::vector<std::string> TextList(int id, Language language) {
    std::vector<std::string> items;
    const TextRow* row = FindRow(id);
    if (!row) return items;
    std::string_view rest = Pick(*row, language);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\0');
        items.emplace_back(rest.substr(0, end));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return items;
}

std::string FormatText(const std::string& format, std::initializer_list<TextArg> args) {
    std::string out;
    auto next = args.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        const bool placeholder = format[i] == '%' && i + 1 < format.size() &&
                                 (format[i + 1] == 'd' || format[i + 1] == 's') && next != args.end();
        if (placeholder) {
            out += ArgText(*next++);
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

std::string FailureText(const Failure& failure, Language language, const std::string& separator) {
    const std::string& format = MessageText(failure.text, language);
    std::string text;
    if (format.find("%d") != std::string::npos || format.find("%s") != std::string::npos) {
        // A %d placeholder takes the detail as written: it is a number already.
        text = FormatText(format, {TextArg{failure.detail}});
    } else {
        text = failure.detail.empty() ? format : format + " " + failure.detail;
    }
    if (!failure.systemText.empty()) text += separator + failure.systemText;
    return text;
}

}  // namespace tolvin
