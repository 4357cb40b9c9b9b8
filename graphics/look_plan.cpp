#include "graphics/look_plan.h"

#include "graphics/bmp_reader.h"
#include "graphics/default_pictures.h"

namespace tolvin {

namespace {

// Reads the picture a configuration key names; a failure names the key and
// the file in one sentence.
std::unique_ptr<Canvas> ReadPicture(const std::string& key, const std::string& path, int minWidth, int minHeight,
                                    TextId tooSmall, Failure& failure) {
    PictureFile file = ReadBmpFile(path);
    if (!file.picture) {
        failure = PictureFailure(file, path, key);
        return nullptr;
    }
    if (file.picture->Width() < minWidth || file.picture->Height() < minHeight) {
        failure = Failure(tooSmall, key, path, "");
        return nullptr;
    }
    return std::move(file.picture);
}

}  // namespace

Failure DrawLookPlan(PreviewCanvas& canvas, LoaderImage& image, const MenuLookPlan& plan, Reporter& reporter) {
    const LoaderHeader& header = image.sector0.header;
    Failure failure;
    std::unique_ptr<Canvas> picture;
    switch (plan.background) {
        case MenuLookPlan::Background::Given: break;
        case MenuLookPlan::Background::Default1:
        case MenuLookPlan::Background::Default2: {
            const int id = plan.background == MenuLookPlan::Background::Default1 ? kDefaultPicture1 : kDefaultPicture2;
            picture = LoadDefaultPicture(id, canvas.language, failure);
            if (!picture) return failure;
            break;
        }
        case MenuLookPlan::Background::Picture:
            picture = ReadPicture("background.picture", plan.backgroundPicture, kBackgroundMinWidth,
                                  kBackgroundMinHeight, kTextBackgroundTooSmall, failure);
            if (!picture) return failure;
            break;
    }
    if (picture && !ApplyBackground(canvas, image, header, *picture, reporter))
        return Failure(kTextLoadImageFailed, plan.background == MenuLookPlan::Background::Picture ? plan.backgroundPicture : "");

    for (unsigned i = 1; i < MenuItemCount(header); ++i) {
        MenuItemRecord& record = image.items[i - 1];
        switch (plan.items[i - 1]) {
            case MenuLookPlan::Item::Given: break;
            case MenuLookPlan::Item::Text:
                DrawItemText(canvas, image, i, ItemTextOf(record, *canvas.codepage), record.colours[kItemCells]);
                break;
            case MenuLookPlan::Item::Picture: {
                const std::string& path = plan.itemPictures[i - 1];
                const std::string key = "entries[" + std::to_string(i - 1) + "].picture";
                auto itemPicture = ReadPicture(key, path, kItemPictureMinSize, kItemPictureMinSize,
                                               kTextItemPictureTooSmall, failure);
                if (!itemPicture) return failure;
                if (!RenderItemPicture(canvas, image, i, *itemPicture, reporter))
                    return Failure(kTextLoadImageFailed, path);
                break;
            }
        }
    }
    return {};
}

}  // namespace tolvin
