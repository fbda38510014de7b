/*
 * Checks two lookups on plain strings, with no window or renderer needed: setting names become a
 * renderer choice or nothing, and driver names are sorted into software rasterizers and the rest.
 */
#include "engine/backend/sdl/renderer_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace dv::sdl {
namespace {

TEST(RendererChoice, SettingNames) {
    EXPECT_EQ(rendererChoiceNamed("auto"), RendererChoice::Automatic);
    EXPECT_EQ(rendererChoiceNamed("software"), RendererChoice::Software);
    EXPECT_EQ(rendererChoiceNamed("opengl"), RendererChoice::OpenGL);
    // Matching is exact, so other capitals, short forms and a trailing space are all refused, as
    // is an empty setting.
    for (const char* bad : {"", "OpenGL", "gl", "vulkan", "software "}) {
        EXPECT_FALSE(rendererChoiceNamed(bad).has_value()) << bad;
    }
}

TEST(RendererChoice, SoftwareRasterizersAreTold) {
    // The AMD name contains "LLVM" although it is hardware, so that word alone must not decide. An
    // unknown or empty name counts as hardware.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa DRI swrast", true},
        {"GDI Generic", true},
        {"Apple Software Renderer", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.7, DRM 3.49, 6.1.0-13-amd64)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"virgl", false},
        {"", false},
    };
    for (const auto& [name, software] : cases) EXPECT_EQ(softwareRasterizer(name), software) << name;
}

}  // namespace
}  // namespace dv::sdl
