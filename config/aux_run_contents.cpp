#include "config/aux_run_contents.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "common/le_bytes.h"
#include "config/installed_image.h"

namespace tolvin {

namespace {

using namespace std::string_view_literals;

constexpr std::size_t kChunk = 512;   // signatures are looked for in every 512 bytes of a sector

constexpr TextId kGrubCore = kTextForeignGrubCore;
constexpr TextId kSyslinuxBoot = kTextForeignSyslinuxBoot;
constexpr TextId kSyslinuxLoader = kTextForeignSyslinuxLoader;
constexpr TextId kOwnImage = kTextForeignOwnImage;
constexpr TextId kData = kTextForeignData;

// The messages at the end of GRUB 2's diskboot.img, the first sector of its core image.
constexpr std::string_view kGrubDiskboot = "loading\0.\0\r\n\0Geom\0Read\0 Error"sv;
// The messages of GRUB 2's boot.img in sector 0, which keeps the core image's LBA at 0x5C.
constexpr std::string_view kGrubBoot = "GRUB \0Geom\0Hard Disk\0Read\0 Error"sv;
constexpr std::size_t kGrubBootCoreLba = 0x5C;
// SYSLINUX's boot sector and the first sector of ldlinux.sys carry its magic number.
constexpr std::uint32_t kSyslinuxMagic = 0x3EB202FE;
constexpr std::size_t kSyslinuxBootMagic = 0x1F8;
constexpr std::size_t kSyslinuxLoaderMagic = 0x18;
// ldlinux.sys's patch area after the magic: an instance number, then its data and ADV sector counts.
constexpr std::size_t kSyslinuxDataSectors = 0x20;
constexpr std::size_t kSyslinuxAdvSectors = 0x22;
constexpr std::uint64_t kSyslinuxMaxSectors = 128;
// The loader's auxiliary code ends with a copy of the signature (LoaderImage::signatureCopy).
constexpr std::size_t kSignatureCopyInChunk = offsetof(LoaderImage, signatureCopy) % kChunk;
constexpr std::size_t kSignatureCopyChunk = offsetof(LoaderImage, signatureCopy) / kChunk;

bool Contains(const std::uint8_t* chunk, std::string_view text) {
    return std::search(chunk, chunk + kChunk, text.begin(), text.end(),
                       [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }) != chunk + kChunk;
}

bool IsSyslinuxBootSector(const std::uint8_t* chunk) {
    return GetLe32(chunk + kSyslinuxBootMagic) == kSyslinuxMagic && chunk[510] == 0x55 && chunk[511] == 0xAA;
}

bool IsSyslinuxLoader(const std::uint8_t* chunk) {
    constexpr std::string_view kNames[] = {"\r\nSYSLINUX ", "\r\nEXTLINUX ", "\r\nISOLINUX ", "\r\nPXELINUX "};
    return GetLe32(chunk + kSyslinuxLoaderMagic) == kSyslinuxMagic &&
           std::any_of(std::begin(kNames), std::end(kNames),
                       [&](std::string_view name) { return std::memcmp(chunk, name.data(), name.size()) == 0; });
}

// A range of LBAs and what it holds.
struct Span {
    std::uint64_t first, end;   // [first, end) in LBAs
    TextId what;
};

// GRUB's core image from its diskboot sector at lba: the sector and the
// block its list names right after it.
Span GrubCore(std::uint64_t lba, const std::uint8_t* chunk, std::uint32_t chunksPerSector) {
    const std::uint64_t start = GetLe64(chunk + kChunk - 12);
    const std::uint16_t length = GetLe16(chunk + kChunk - 4);
    std::uint64_t end = lba + 1;
    if (start / chunksPerSector >= lba && length != 0) end = std::max(end, (start + length + chunksPerSector - 1) / chunksPerSector);
    return {lba, end, kGrubCore};
}

}  // namespace

std::string ForeignSectorsText(const ForeignSectors& run, Language language) {
    return "LBA " + std::to_string(run.first) + ".." + std::to_string(run.first + run.count - 1) + ": " +
           MessageText(run.what, language);
}

bool FindForeignSectors(DiskIo& io, const InstallPlan& plan, const std::uint8_t* sector0,
                        std::vector<ForeignSectors>& found) {
    found.clear();
    const std::uint32_t bytesPerSector = io.disk.bytesPerSector;
    const std::uint32_t chunksPerSector = std::max<std::uint32_t>(1, bytesPerSector / kChunk);
    std::vector<Span> owners;   // what lies where, as far as it is known
    std::vector<Span> own;      // the auxiliary part of the installed loader

    if (const std::uint16_t version = DetectLoaderVersion(sector0); IsLoaderInstalled(version) || LoaderSignatureAccepted(sector0)) {
        if (const auto header = StoredHeader(sector0, version)) {
            const std::uint64_t aux = header->auxLba.get();
            const std::uint64_t sectors = std::max<std::uint64_t>(BootAuxSectorCount(bytesPerSector),
                                                                  ImageSectorCount(header->itemCount, bytesPerSector) - 1);
            if (aux != 0) own.push_back({aux, aux + sectors, {}});
        }
    }
    std::vector<std::uint8_t> sector(std::max<std::size_t>(bytesPerSector, kChunk));
    if (Contains(sector0, kGrubBoot)) {
        const std::uint64_t core = GetLe64(sector0 + kGrubBootCoreLba) / chunksPerSector;
        // Only a hint: a pointer past the disk's end is no error of this disk.
        if (core != 0 && io.disk.device && io.disk.device->Read(core, sector.data(), 1) &&
            Contains(sector.data(), kGrubDiskboot))
            owners.push_back(GrubCore(core, sector.data(), chunksPerSector));
    }

    // Read what the writes would overwrite, and find the signatures in it.
    struct Seen {
        std::uint64_t lba;
        bool zero;
        TextId starts;   // what a signature in this sector says begins here; kTextNone: none
    };
    std::vector<Seen> seen;
    for (const PlacementRun& run : plan.writes) {
        if (run.lba == 0) continue;
        for (std::uint64_t lba = run.lba; lba < run.lba + run.sectorCount; ++lba) {
            if (!ReadSectors(io, lba, sector.data(), 1)) return false;
            Seen s{lba, std::all_of(sector.begin(), sector.begin() + bytesPerSector, [](std::uint8_t b) { return b == 0; }),
                   kTextNone};
            for (std::uint32_t c = 0; c < chunksPerSector && !s.zero; ++c) {
                const std::uint8_t* chunk = sector.data() + std::size_t{c} * kChunk;
                if (Contains(chunk, kGrubDiskboot)) {
                    owners.push_back(GrubCore(lba, chunk, chunksPerSector));
                } else if (IsSyslinuxBootSector(chunk)) {
                    s.starts = kSyslinuxBoot;
                } else if (IsSyslinuxLoader(chunk)) {
                    const std::uint64_t sectors = std::min<std::uint64_t>(
                        kSyslinuxMaxSectors, GetLe16(chunk + kSyslinuxDataSectors) + GetLe16(chunk + kSyslinuxAdvSectors));
                    owners.push_back({lba, lba + std::max<std::uint64_t>(1, (sectors + chunksPerSector - 1) / chunksPerSector),
                                      kSyslinuxLoader});
                } else if (IsSignatureCopy(chunk + kSignatureCopyInChunk)) {
                    // The copy lies in image chunk kSignatureCopyChunk; the
                    // auxiliary part starts with the image's second sector.
                    const std::uint64_t chunkNumber = lba * chunksPerSector + c;
                    if (chunkNumber >= kSignatureCopyChunk) {
                        const std::uint64_t first = (chunkNumber - kSignatureCopyChunk) / chunksPerSector + 1;
                        owners.push_back({first, first + ImageSectorCount(kMaxItemCount, bytesPerSector) - 1, kOwnImage});
                    }
                }
            }
            seen.push_back(s);
        }
    }

    const auto inside = [](const std::vector<Span>& spans, std::uint64_t lba) -> const Span* {
        for (const Span& span : spans)
            if (lba >= span.first && lba < span.end) return &span;
        return nullptr;
    };
    // Runs of one owner stay one run across zero sectors; the loader's own sectors end a run.
    bool onlyZerosSince = false;
    for (const Seen& s : seen) {
        if (s.zero) continue;
        if (inside(own, s.lba)) {
            onlyZerosSince = false;
            continue;
        }
        TextId what = kData;
        if (const Span* owner = inside(owners, s.lba)) what = owner->what;
        else if (s.starts != kTextNone) what = s.starts;
        ForeignSectors* last = found.empty() ? nullptr : &found.back();
        const bool joins = last && last->what == what &&
                           (last->first + last->count == s.lba || (onlyZerosSince && last->what != kData));
        if (joins) last->count = s.lba - last->first + 1;
        else found.push_back({s.lba, 1, what});
        onlyZerosSince = true;
    }
    return true;
}

}  // namespace tolvin
