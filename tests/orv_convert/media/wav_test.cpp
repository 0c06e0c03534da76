#include "orv_convert/media/wav.hpp"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <vector>

namespace orv_convert {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(Pcm16Mono22050Wav, TwoSamples) {
    const Bytes pcm = {0x01, 0x02, 0xFE, 0xFF};
    const Bytes want = {
        'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E',  // RIFF size n + 36
        'f', 'm', 't', ' ', 16, 0, 0, 0,                       // format chunk of 16 bytes
        1, 0, 1, 0,                                           // PCM, one channel
        0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0,                   // 22,050 samples and 44,100 bytes a second
        2, 0, 16, 0,                                          // block align 2, 16 bits
        'd', 'a', 't', 'a', 4, 0, 0, 0,                       // data size n
        0x01, 0x02, 0xFE, 0xFF,
    };
    auto wav = pcm16_mono_22050_wav(pcm);
    ASSERT_TRUE(wav.ok()) << wav.error().text;
    EXPECT_EQ(*wav, want);
}

// Eight-bit samples at another rate; an odd count is followed by the chunk's pad byte,
// which the RIFF size counts and the data size does not.
TEST(PcmMonoWav, EightBitsWithThePadByte) {
    const Bytes pcm = {0x80, 0x81, 0x7F};
    const Bytes want = {
        'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E',  // n + pad + 36
        'f', 'm', 't', ' ', 16, 0, 0, 0,
        1, 0, 1, 0,
        0x80, 0x3E, 0, 0, 0x80, 0x3E, 0, 0,                   // 16,000 samples and bytes a second
        1, 0, 8, 0,                                           // block align 1, 8 bits
        'd', 'a', 't', 'a', 3, 0, 0, 0,
        0x80, 0x81, 0x7F, 0,
    };
    auto wav = pcm_mono_wav(pcm, 16000, 8);
    ASSERT_TRUE(wav.ok()) << wav.error().text;
    EXPECT_EQ(*wav, want);
}

TEST(Pcm16Mono22050Wav, EmptyInputIsAHeaderOnly) {
    auto wav = pcm16_mono_22050_wav({});
    ASSERT_TRUE(wav.ok());
    ASSERT_EQ(wav->size(), 44u);
    EXPECT_EQ((*wav)[4], 36);  // RIFF size
    EXPECT_EQ(Bytes(wav->begin() + 40, wav->end()), Bytes(4, 0));
}

// Inputs too large to hold are mapped without being backed: the limits are checked before a
// byte is read.
TEST(Pcm16Mono22050Wav, Limits) {
    const std::size_t kMapped = (std::size_t{1} << 32) + 2;
    void* map = ::mmap(nullptr, kMapped, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    const auto* base = static_cast<const std::uint8_t*>(map);
    struct Case {
        std::size_t n;
        const char* error;
    };
    const Case kCases[] = {
        {3, "16-bit PCM must have an even byte count"},
        {4294967261u, "16-bit PCM must have an even byte count"},
        {std::size_t{1} << 32, "PCM exceeds WAV size limit"},
        {(std::size_t{1} << 32) + 2, "PCM exceeds WAV size limit"},
        {4294967260u, "PCM exceeds RIFF size limit"},
    };
    for (const Case& c : kCases) {
        auto wav = pcm16_mono_22050_wav(std::span(base, c.n));
        ASSERT_FALSE(wav.ok()) << c.n;
        EXPECT_EQ(wav.error().text, c.error) << c.n;
    }
    ::munmap(map, kMapped);
}

}  // namespace
}  // namespace orv_convert
