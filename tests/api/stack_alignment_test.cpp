// 32-bit Windows callers only keep the stack 4-byte aligned. Every export is called
// here with the stack pointer off 16-byte alignment by 4, 8 and 12 bytes, through a
// small trampoline, and must still give the right results.
#if defined(_WIN32) && defined(__i386__)
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "test_support.h"

// uint64_t CallSkewed(fn, args, count, skew): calls the cdecl function fn with count
// 32-bit arguments while ESP mod 16 is (16 - skew) mod 16 at the call; returns EDX:EAX.
extern "C" uint64_t CallSkewed(const void* fn, const uint32_t* args, uint32_t count, uint32_t skew);
__asm__(
    ".text\n"
    ".globl _CallSkewed\n"
    "_CallSkewed:\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  pushl %esi\n"
    "  pushl %edi\n"
    "  movl 12(%ebp), %esi\n"
    "  movl 16(%ebp), %ecx\n"
    "  movl 20(%ebp), %edx\n"
    "  leal 64(,%ecx,4), %eax\n"
    "  subl %eax, %esp\n"
    "  andl $-16, %esp\n"
    "  subl %edx, %esp\n"
    "  xorl %edi, %edi\n"
    "1:\n"
    "  cmpl %ecx, %edi\n"
    "  jae 2f\n"
    "  movl (%esi,%edi,4), %eax\n"
    "  movl %eax, (%esp,%edi,4)\n"
    "  incl %edi\n"
    "  jmp 1b\n"
    "2:\n"
    "  movl 8(%ebp), %eax\n"
    "  call *%eax\n"
    "  leal -8(%ebp), %esp\n"
    "  popl %edi\n"
    "  popl %esi\n"
    "  popl %ebp\n"
    "  ret\n");

namespace {

uint32_t W(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }
uint32_t W(int32_t v) { return static_cast<uint32_t>(v); }

template <typename Fn>
uint64_t Call(uint32_t skew, Fn* fn, std::initializer_list<uint32_t> args) {
    return CallSkewed(reinterpret_cast<const void*>(fn), args.begin(),
                      static_cast<uint32_t>(args.size()), skew);
}

template <typename T>
T* Ptr(uint64_t r) { return reinterpret_cast<T*>(static_cast<uintptr_t>(static_cast<uint32_t>(r))); }

class Misaligned : public ::testing::TestWithParam<uint32_t> {};

TEST_P(Misaligned, ImageObjectExports) {
    const uint32_t skew = GetParam();
    std::vector<Pixel> pixels = {1, 2, 3, 4, 5, 6};
    Image* image = Ptr<Image>(Call(skew, &Quorvel_Create, {W(pixels.data()), W(3), W(2)}));
    ASSERT_NE(image, nullptr);
    Image* copy = Ptr<Image>(Call(skew, &Quorvel_CreateCopy, {W(image)}));
    ASSERT_NE(copy, nullptr);
    const uint64_t size = Call(skew, &Quorvel_GetDimensions, {W(copy)});
    EXPECT_EQ(static_cast<int32_t>(size & 0xFFFFFFFFu), 3);
    EXPECT_EQ(static_cast<int32_t>(size >> 32), 2);
    const Pixel* p = Ptr<Pixel>(Call(skew, &Quorvel_GetPixels, {W(copy)}));
    EXPECT_EQ(std::vector<Pixel>(p, p + 6), pixels);
    Call(skew, &Quorvel_Destroy, {W(copy)});
    Call(skew, &Quorvel_Destroy, {W(image)});
}

INSTANTIATE_TEST_SUITE_P(ByFourEightTwelve, Misaligned, ::testing::Values(4u, 8u, 12u));

}  // namespace
#endif
