// The resize fills (column tables and row kernels at the best level, over a whole
// image, into a buffer kept from run to run), and beside them the whole exported calls
// in fresh memory ("-call-fresh"), whose large allocations cost far more under Wine,
// each against what making one array of the result's size costs in the same process
// (new, memset and delete: "limit:new+memset+delete").
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../memory_limits.h"
#include "image/image.h"
#include "kernel_speed.h"
#include "resample/resize.h"

namespace quorvel_kernel_speed {
namespace {

struct Pair {
    int32_t sw, sh, w, h;
};

std::string Name(const Pair& p) {
    return std::to_string(p.sw) + "x" + std::to_string(p.sh) + "->" + std::to_string(p.w) + "x" + std::to_string(p.h);
}

const Registrar registrar([] {
    // The interpolated fill takes the last two in several bands of column tables at every
    // level: shrinking, from the pixels, and enlarging, from cells.
    for (const Pair& pair : {Pair{1920, 1080, 1280, 720}, Pair{640, 480, 1920, 1080}, Pair{1920, 1080, 3840, 2160},
                             Pair{100000, 40, 70000, 30}, Pair{12000, 100, 30000, 60}}) {
        // The source lies in a plain vector, not in a library array (which natively asks for
        // large pages): both builds then read it through pages of the same size.
        auto pixels = std::make_shared<std::vector<Pixel>>(size_t(pair.sw) * pair.sh);
        uint32_t state = 12345;
        for (auto& p : *pixels) p = state = state * 1664525u + 1013904223u;
        auto source = std::shared_ptr<Image>(new Image{pixels->data(), pair.sw, pair.sh},
                                             [pixels](Image* image) { delete image; });
        auto out = std::make_shared<std::vector<Pixel>>(size_t(pair.w) * pair.h);
        const int64_t count = int64_t{pair.w} * pair.h;
        AddCase("resize-nearest-kernels/" + Name(pair), count, [=] {
            quorvel::FillNearest(source.get(), pair.w, pair.h, out->data());
            Consume(out->data());
        });
        AddCase("resize-interpolated-kernels/" + Name(pair), count, [=] {
            quorvel::FillInterpolated(source.get(), pair.w, pair.h, out->data());
            Consume(out->data());
        });
        const std::vector<Limit> fresh_array = {{"limit:new+memset+delete", [=] { quorvel_limits::FreshArray(count); }}};
        for (const auto& [name, mode] : {std::pair{"nearest", QUORVEL_RESIZE_NEAREST},
                                         std::pair{"interpolated", QUORVEL_RESIZE_INTERPOLATED}}) {
            const int32_t mode_of_case = mode;
            AddCase(
                std::string("resize-") + name + "-call-fresh/" + Name(pair), count,
                [=] {
                    Image* result = Quorvel_ResizeEx(source.get(), pair.w, pair.h, mode_of_case);
                    Consume(result->pixels);
                    Quorvel_Destroy(result);
                },
                fresh_array);
        }
    }
});

}  // namespace
}  // namespace quorvel_kernel_speed
