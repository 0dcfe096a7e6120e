// The reference every kernel can be read against: a plain memcpy of a 1920 x 1080 image.
#include <cstring>
#include <memory>
#include <vector>

#include "kernel_speed.h"

namespace quorvel_kernel_speed {
namespace {

const Registrar registrar([] {
    const int64_t pixels = 1920 * 1080;
    auto from = std::make_shared<std::vector<uint32_t>>(pixels, 0x80402010u);
    auto to = std::make_shared<std::vector<uint32_t>>(pixels);
    AddCase("memcpy/1920x1080", pixels, [=] {
        std::memcpy(to->data(), from->data(), pixels * 4);
        Consume(to->data());
    });
});

}  // namespace
}  // namespace quorvel_kernel_speed
