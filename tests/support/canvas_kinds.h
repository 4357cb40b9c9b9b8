// The canvases the graphics tests run on: the portable raster everywhere and,
// in the Windows build, the GDI memory surface (its tests instantiate the same
// suites in *_win32_test.cpp files).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "graphics/canvas.h"

namespace tolvin::test {

struct CanvasKind {
    std::string name;
    std::function<std::unique_ptr<Canvas>(int width, int height)> make;
};

// Test listings show the kind by its name.
inline void PrintTo(const CanvasKind& kind, std::ostream* out) { *out << kind.name; }

inline CanvasKind RasterKind() {
    return {"Raster", [](int w, int h) { return std::make_unique<RasterCanvas>(w, h); }};
}

class OnEachCanvas : public ::testing::TestWithParam<CanvasKind> {
protected:
    std::unique_ptr<Canvas> Make(int width, int height) const { return GetParam().make(width, height); }
};

}  // namespace tolvin::test
