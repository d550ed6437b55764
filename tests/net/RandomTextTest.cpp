/*
 * Checks what RandomText produces: that each kind draws from its whole alphabet, that the default
 * call gives six letters or digits, that lengths of zero or less give an empty string, and that
 * threads drawing at once get different sequences. The tests show kind 1 as digits whose first
 * digit is never '0', kind 2 as capital letters and kind 3 as letters and digits. They also show
 * that kinds above 3 behave as kind 1, and kind 0 as kind 3.
 */
#include "net/RandomText.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr std::string_view digits = "0123456789";
constexpr std::string_view capitals = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view letterDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Draws often enough that a character missing from the range would show.
std::set<char> drawn(int kind, int length, size_t position, int draws = 4000)
{
    // Collects the character at one position over many draws. With 4000 draws from the
    // 62-character alphabet, the chance that a given character never appears is about
    // (61/62)^4000, roughly e^-64, so a missing character means the range really excludes it.
    std::set<char> seen;
    for (int i = 0; i < draws; ++i)
        seen.insert(RandomText(static_cast<RandomKind>(kind), length).at(position));
    return seen;
}

std::set<char> setOf(std::string_view characters)
{
    // Builds the expected alphabet as a set, so it compares directly with what drawn() collects.
    return {characters.begin(), characters.end()};
}

TEST(RandomText, KindsDrawFromTheirWholeAlphabet)
{
    struct Row {
        const char* name;
        int kind;
        size_t position;
        std::string_view alphabet;
    };
    // digits.substr(1) is "123456789": the first position of a digit string never draws '0', while
    // later positions draw all ten digits.
    const Row rows[] = {
        {"kind 1 first digit", 1, 0, digits.substr(1)},
        {"kind 1 later digits", 1, 2, digits},
        {"kind 2", 2, 1, capitals},
        {"kind 3", 3, 4, letterDigits},
        {"kind above 3 is kind 1", 4, 0, digits.substr(1)},
        {"kind 0 is kind 3", 0, 3, letterDigits},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Set equality fails both on a character outside the alphabet and on one that never turned
        // up. Each row's position must be below the length of 6.
        EXPECT_EQ(drawn(row.kind, 6, row.position), setOf(row.alphabet));
    }
}

TEST(RandomText, DefaultIsSixLettersOrDigits)
{
    for (int i = 0; i < 200; ++i) {
        const std::string text = RandomText();
        ASSERT_EQ(text.size(), 6u);
        // Every character, not only the sampled one, must come from the letters and digits.
        EXPECT_EQ(text.find_first_not_of(letterDigits), std::string::npos) << text;
    }
}

TEST(RandomText, Lengths)
{
    EXPECT_EQ(RandomText(RandomKind::Digits, 0), "");
    // A negative length gives an empty string, just as zero does.
    EXPECT_EQ(RandomText(RandomKind::Capitals, -3), "");
    EXPECT_EQ(RandomText(RandomKind::Digits, 1).size(), 1u);
    EXPECT_EQ(RandomText(RandomKind::LettersAndDigits, 9).size(), 9u);
    const std::string longDigits = RandomText(RandomKind::Digits, 15);
    EXPECT_EQ(longDigits.size(), 15u);
    EXPECT_EQ(longDigits.find_first_not_of(digits), std::string::npos);
    // Fifteen digits still keep the first-digit rule seen with length 6.
    EXPECT_NE(longDigits.front(), '0');
}

TEST(RandomText, ThreadsDrawIndependently)
{
    constexpr int threadCount = 8;
    std::vector<std::string> results(threadCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back([&results, t] {
            for (int i = 0; i < 500; ++i)
                results[static_cast<size_t>(t)] += RandomText(RandomKind::LettersAndDigits, 8);
        });
    // All threads must finish before results is read.
    for (std::thread& thread : threads)
        thread.join();
    const std::set<std::string> distinct(results.begin(), results.end());
    // Each result is 500 draws of 8 characters, so two equal 4000-character strings can only mean
    // that two threads produced the same sequence.
    EXPECT_EQ(distinct.size(), static_cast<size_t>(threadCount)) << "two threads drew the same sequence";
    for (const std::string& result : results)
        EXPECT_EQ(result.find_first_not_of(letterDigits), std::string::npos);
}

} // namespace
