// The canvas tests again on the GDI memory surface of the Windows program.
#include <gtest/gtest.h>

#include "graphics/gdi_canvas_win32.h"
#include "tests/support/canvas_kinds.h"

namespace tolvin {
namespace {

using test::OnEachCanvas;

test::CanvasKind GdiKind() {
    return {"Gdi", [](int w, int h) -> std::unique_ptr<Canvas> { return GdiCanvas::Create(w, h); }};
}

INSTANTIATE_TEST_SUITE_P(Gdi, OnEachCanvas, ::testing::Values(GdiKind()));

}  // namespace
}  // namespace tolvin
