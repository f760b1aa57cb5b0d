/*
 * Checks the status text helpers and the menu enabling table keyed by window tag. splitHint
 * divides a hint at its first bar, the memory helpers turn /proc/meminfo text into total and
 * available KiB and format the indicator, and the percent and elapsed-time helpers format progress
 * with fixed Russian wording. menuEnablingForTag returns an optional set of three flags, empty for
 * tag 0.
 */
#include "shell/status_text.h"
#include "shell/window_tags.h"

#include <gtest/gtest.h>

using namespace sift;

TEST(StatusText, HintsSplitAtTheFirstBar)
{
    EXPECT_EQ(splitHint("Открыть...|Открытие файла изображения.").shortHint, "Открыть...");
    EXPECT_EQ(splitHint("Открыть...|Открытие файла изображения.").longHint, "Открытие файла изображения.");
    // Without a bar, both halves are the whole text.
    EXPECT_EQ(splitHint("Эквализация").shortHint, "Эквализация");
    EXPECT_EQ(splitHint("Эквализация").longHint, "Эквализация");
    // Only the first bar splits, so later bars stay in the long hint.
    EXPECT_EQ(splitHint("a|b|c").longHint, "b|c");
    EXPECT_EQ(splitHint("Масштаб|Изменить масштаб (25...200%). ").longHint, "Изменить масштаб (25...200%). ");
}

TEST(StatusText, MemoryIndicatorFromProcMeminfo)
{
    const std::string meminfo = "MemTotal:       16384000 kB\n"
                                "MemFree:          1000000 kB\n"
                                "MemAvailable:     4096000 kB\n"
                                "Buffers:           123456 kB\n";
    const auto info = parseMemInfo(meminfo);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->totalKiB, 16384000u);
    EXPECT_EQ(info->availableKiB, 4096000u);
    // Load is the used share: (16384000 - 4096000) / 16384000 = 75; the indicator shows 4096000 /
    // 1024 = 4000 MB available and the 25 % that is free.
    EXPECT_EQ(memoryLoadPercent(*info), 75);
    EXPECT_EQ(memoryIndicatorText(*info), " 4000 Мб / 25%");

    // Old kernels have no MemAvailable: MemFree stands in.
    EXPECT_EQ(parseMemInfo("MemTotal: 1000 kB\nMemFree: 500 kB\n")->availableKiB, 500u);
    EXPECT_FALSE(parseMemInfo("garbage\n"));
    // A zero total is rejected just like unparsable text.
    EXPECT_FALSE(parseMemInfo("MemTotal: 0 kB\n"));
    // Truncation: 1/3 available -> 33 % shown.
    EXPECT_EQ(memoryIndicatorText(MemoryInfo { 3 * 1024, 1024 }), " 1 Мб / 33%");
}

TEST(StatusText, PercentAndElapsedTime)
{
    EXPECT_EQ(percentText(7, 7), " 100%");
    EXPECT_EQ(percentText(1, 3), " 33%");
    // Halves go to the even neighbour: 12.5 gives 12 and 37.5 gives 38.
    EXPECT_EQ(percentText(1, 8), " 12%"); // 12.5 -> even
    EXPECT_EQ(percentText(3, 8), " 38%"); // 37.5 -> even
    // A zero total yields 0 %.
    EXPECT_EQ(percentText(5, 0), " 0%");
    // Milliseconds become seconds with one decimal and the given separator; 1.25 shows as 1,2 and
    // 1.35 as 1.4.
    EXPECT_EQ(elapsedTimeText(1250, ","), " Время выполнения операции: 1,2 сек.");
    EXPECT_EQ(elapsedTimeText(1350, "."), " Время выполнения операции: 1.4 сек.");
    EXPECT_EQ(elapsedTimeText(0, ","), " Время выполнения операции: 0,0 сек.");
    // The largest 32-bit count still formats, 4294967.295 s showing as 4294967,3.
    EXPECT_EQ(elapsedTimeText(4294967295u, ","), " Время выполнения операции: 4294967,3 сек.");
    // Passing true adds the Esc cancel hint.
    EXPECT_EQ(progressMessage(true), " Идёт обработка данных. Нажмите \"Esc\" для отмены...");
    EXPECT_EQ(progressMessage(false), " Идёт обработка данных...");
}

TEST(WindowTags, EnablingByTheActiveWindow)
{
    // Tag 10 clears all three flags; tags 11 to 13 leave the third flag unset, and only tag 11
    // sets the second.
    EXPECT_EQ(menuEnablingForTag(10), (MenuEnabling { false, false, false }));
    EXPECT_EQ(menuEnablingForTag(11), (MenuEnabling { true, true, std::nullopt }));
    EXPECT_EQ(menuEnablingForTag(12), (MenuEnabling { true, false, std::nullopt }));
    EXPECT_EQ(menuEnablingForTag(13), (MenuEnabling { true, false, std::nullopt }));
    EXPECT_FALSE(menuEnablingForTag(0));
    // Tag 12 counts as an image window; tag 10 does not.
    EXPECT_TRUE(isImageWindowTag(12));
    EXPECT_FALSE(isImageWindowTag(10));
}
