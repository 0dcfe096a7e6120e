// A host that knows the library only by its DLL name and the exported names and
// types, as loaded at run time with LoadLibraryA / GetProcAddress.
#if defined(_WIN32)
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>
#include <windows.h>

#include "catching_host.h"
#include "export_list.h"
#include "import_target.h"

namespace {

struct Size { int32_t width, height; };
using CreateFn = void*(__cdecl*)(const uint32_t*, int32_t, int32_t);
using CopyFn = void*(__cdecl*)(void*);
using DestroyFn = void(__cdecl*)(void*);
using GetPixelsFn = uint32_t*(__cdecl*)(void*);
using GetDimensionsFn = Size(__cdecl*)(void*);

class DynamicLoad : public ::testing::Test {
protected:
    void SetUp() override {
        module_ = LoadLibraryA("quorvel.dll");
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override {
        if (module_) FreeLibrary(module_);
    }
    template <typename Fn>
    Fn Get(const char* name) {
        auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
        EXPECT_NE(fn, nullptr) << name;
        return fn;
    }
    HMODULE module_ = nullptr;
};

TEST_F(DynamicLoad, ImageObjectsByName) {
    auto create = Get<CreateFn>("Quorvel_Create");
    auto copy = Get<CopyFn>("Quorvel_CreateCopy");
    auto destroy = Get<DestroyFn>("Quorvel_Destroy");
    auto pixels = Get<GetPixelsFn>("Quorvel_GetPixels");
    auto dimensions = Get<GetDimensionsFn>("Quorvel_GetDimensions");
    ASSERT_TRUE(create && copy && destroy && pixels && dimensions);

    const uint32_t words[] = {10, 20, 30, 40, 50, 60, 70};
    void* image = create(words, 3, 2);
    void* twin = copy(image);
    const Size size = dimensions(twin);
    EXPECT_EQ(size.width, 3);
    EXPECT_EQ(size.height, 2);
    EXPECT_EQ(pixels(twin)[5], 60u);
    EXPECT_EQ(dimensions(nullptr).width, 0);
    EXPECT_EQ(copy(nullptr), nullptr);
    destroy(twin);
    destroy(image);
    destroy(nullptr);
}

TEST_F(DynamicLoad, FailureConventionByName) {
    SKIP_WHERE_BAD_ALLOCATION_CANNOT_BE_CAUGHT();
    auto create = Get<CreateFn>("Quorvel_Create");
    auto destroy = Get<DestroyFn>("Quorvel_Destroy");
    ASSERT_TRUE(create && destroy);
    for (const Size bad : {Size{32768, 32768}, Size{65536, 65537}, Size{-2, -3}}) {
        try {
            destroy(create(nullptr, bad.width, bad.height));
            ADD_FAILURE() << bad.width << " x " << bad.height << " accepted";
        } catch (const std::bad_alloc& e) {
            EXPECT_STREQ(e.what(), "bad allocation");
        }
    }
}

// Every export of the list, by its name, is the function the program's import of it
// reaches.
TEST_F(DynamicLoad, EveryExportOfTheListResolvesByName) {
    for (const quorvel_test::Export& e : quorvel_test::Exports()) {
        const void* by_name = reinterpret_cast<const void*>(GetProcAddress(module_, e.name));
        EXPECT_NE(by_name, nullptr) << e.name;
        EXPECT_EQ(by_name, quorvel_test::ImportTarget(e.address)) << e.name;
    }
}

}  // namespace
#endif
