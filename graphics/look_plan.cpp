#include "graphics/look_plan.h"

#include "graphics/bmp_reader.h"
#include "graphics/default_pictures.h"

namespace tolvin {

Failure DrawLookPlan(PreviewCanvas& canvas, LoaderImage& image, const MenuLookPlan& plan, Reporter& reporter) {
    const LoaderHeader& header = image.sector0.header;
    std::string error;
    std::unique_ptr<Canvas> picture;
    switch (plan.background) {
        case MenuLookPlan::Background::Given: break;
        case MenuLookPlan::Background::Default1:
        case MenuLookPlan::Background::Default2: {
            const int id = plan.background == MenuLookPlan::Background::Default1 ? kDefaultPicture1 : kDefaultPicture2;
            picture = LoadDefaultPicture(id, canvas.language, error);
            if (!picture) return Failure(kTextLoadImageFailed, std::to_string(id), error);
            break;
        }
        case MenuLookPlan::Background::Picture:
            picture = LoadBmpFile(plan.backgroundPicture, error);
            if (!picture) return Failure(kTextLoadImageFailed, plan.backgroundPicture, error);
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
                auto itemPicture = LoadBmpFile(path, error);
                if (!itemPicture) return Failure(kTextLoadImageFailed, path, error);
                if (!RenderItemPicture(canvas, image, i, *itemPicture, reporter))
                    return Failure(kTextLoadImageFailed, path);
                break;
            }
        }
    }
    return {};
}

}  // namespace tolvin
