// Making and copying images against the plain allocate + memcpy + free of the same
// bytes, each in both memory states: the library should add nothing but its record.
#include <cstring>
#include <memory>
#include <vector>

#include "bench_support.h"
#include "quorvel.h"

namespace quorvel_bench {
namespace {

const Registrar registrar([] {
    for (Size size : {kSmall, kHd, kUhd}) {
        auto pixels = std::make_shared<std::vector<Pixel>>(size.Pixels(), 0xFF336699u);
        RegisterInBothStates("create", size.Name(), "quorvel", size.Pixels(), [=] {
            Image* image = Quorvel_Create(pixels->data(), size.width, size.height);
            benchmark::DoNotOptimize(Quorvel_GetPixels(image));
            Quorvel_Destroy(image);
        });
        RegisterInBothStates("create", size.Name(), "limit:new+memcpy+delete", size.Pixels(), [=] {
            Pixel* copy = new Pixel[pixels->size()];
            std::memcpy(copy, pixels->data(), pixels->size() * sizeof(Pixel));
            benchmark::DoNotOptimize(copy);
            benchmark::ClobberMemory();
            delete[] copy;
        });
        auto source = std::shared_ptr<Image>(Quorvel_Create(pixels->data(), size.width, size.height),
                                             Quorvel_Destroy);
        RegisterInBothStates("copy", size.Name(), "quorvel", size.Pixels(), [=] {
            Image* image = Quorvel_CreateCopy(source.get());
            benchmark::DoNotOptimize(Quorvel_GetPixels(image));
            Quorvel_Destroy(image);
        });
        RegisterInBothStates("copy", size.Name(), "limit:new+memcpy+delete", size.Pixels(), [=] {
            const Pixel* from = Quorvel_GetPixels(source.get());
            Pixel* copy = new Pixel[pixels->size()];
            std::memcpy(copy, from, pixels->size() * sizeof(Pixel));
            benchmark::DoNotOptimize(copy);
            benchmark::ClobberMemory();
            delete[] copy;
        });
    }
});

}  // namespace
}  // namespace quorvel_bench
