/*
 * Checks the readers that decode a list of paths or a table of counts straight from text and stop
 * keeping entries at a cap.
 */
#include "core/state/json_lists.h"

#include <gtest/gtest.h>

namespace veyra {
namespace {

using Paths = std::vector<std::string>;

// The readers that keep only their cap judge the shape of the whole text, as the document did.
TEST(JsonListsTest, TextReadersKeepTheirCapAndJudgeTheWholeShape)
{
    struct PathsCase {
        const char* text;
        std::optional<Paths> paths;
    };
    // Read with a cap of 2. A third path is dropped quietly, but a third entry of a wrong type
    // still rejects the whole text. An empty list is a result; nullopt means the shape was wrong.
    const PathsCase pathCases[] = {
        { R"(["/a","/b","/c"])", Paths { "/a", "/b" } },
        { R"(["\/a"])", Paths { "/a" } },
        { "[]", Paths {} },
        { R"(["/a","/b",3])", std::nullopt },
        { R"(["/a",["/b"]])", std::nullopt },
        { R"(["/a",{}])", std::nullopt },
        { R"("/a")", std::nullopt },
        { "{}", std::nullopt },
        { R"(["/a")", std::nullopt },
        { "[\"\xff\"]", std::nullopt },
    };
    for (const auto& c : pathCases)
        EXPECT_EQ(JsonLists::decodePaths(std::string_view(c.text), 2), c.paths) << c.text;

    struct CountsCase {
        const char* text;
        std::optional<JsonLists::Counts> counts;
    };
    // 2.0 is a whole number and passes, 2.5 is refused instead of being rounded. Of a repeated key
    // the last value holds, and a number too large for a count rejects the text.
    const CountsCase countCases[] = {
        { R"({"/a":1,"/b":2.0,"/c":3})", JsonLists::Counts { { "/a", 1 }, { "/b", 2 } } },
        { R"({"/a":1,"/a":5})", JsonLists::Counts { { "/a", 5 } } },
        { R"({"/a":-4})", JsonLists::Counts { { "/a", -4 } } },
        { R"({"/a":1,"/b":2,"/c":"x"})", std::nullopt },
        { R"({"/a":2.5})", std::nullopt },
        { R"({"/a":18446744073709551615})", std::nullopt },
        { R"({"/a":[1]})", std::nullopt },
        { "[1]", std::nullopt },
        { "5", std::nullopt },
    };
    for (const auto& c : countCases)
        EXPECT_EQ(JsonLists::decodeCounts(std::string_view(c.text), 2), c.counts) << c.text;
}

} // namespace
} // namespace veyra
