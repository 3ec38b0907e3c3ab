// The layering of the source tree (LAYERING.md): every `#include "..."` between two folders is
// one the table allows, the table and the tree's folder graph are free of cycles and point
// down, no program source names the control ids of another screen, and only start-up reaches
// a screen through the registry `screens`.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path SourceDir = MARVENNA_SOURCE_DIR;

struct Row {
    int layer = 0;
    bool any = false;               // "*": every folder
    std::set<std::string> folders;  // whole folders
    std::set<std::string> headers;  // single headers, "folder/File.h"
};

using Table = std::map<std::string, Row>;

std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t`");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t`");
    return s.substr(first, last - first + 1);
}

std::vector<std::string> Split(const std::string& s, char by) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, by)) parts.push_back(Trim(part));
    return parts;
}

// The rows of the table under "## Allowed includes".
Table ParseTable(std::istream& in) {
    Table table;
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0)
            inSection = line == "## Allowed includes";
        if (!inSection || line.rfind("|", 0) != 0)
            continue;
        std::vector<std::string> cells = Split(line.substr(1), '|');
        if (cells.size() < 3 || cells[0] == "folder" || cells[0].rfind("---", 0) == 0)
            continue;
        Row row;
        row.layer = std::stoi(cells[1]);
        for (const std::string& entry : Split(cells[2], ',')) {
            if (entry.empty())
                continue;
            if (entry == "*")
                row.any = true;
            else if (entry.find('.') != std::string::npos)
                row.headers.insert(entry);
            else
                row.folders.insert(entry);
        }
        table[cells[0]] = row;
    }
    return table;
}

Table ReadTable() {
    std::ifstream in(SourceDir / "LAYERING.md");
    return ParseTable(in);
}

// The folder of the table that holds `path` (the longest that is a prefix), if any.
std::optional<std::string> FolderOf(const Table& table, const std::string& path) {
    std::optional<std::string> best;
    for (const auto& [folder, row] : table) {
        if (path.rfind(folder + "/", 0) == 0 && (!best || folder.size() > best->size()))
            best = folder;
    }
    return best;
}

std::string FolderPart(const std::string& header) {
    return header.substr(0, header.rfind('/'));
}

struct Include {
    std::string file;    // relative to the source folder
    std::string target;  // as written between the quotes
};

bool IsSource(const fs::path& p) {
    const std::string ext = p.extension().string();
    return ext == ".h" || ext == ".cpp" || ext == ".cc";
}

// Every C++ file of the tree (build folders, hidden folders left out), relative paths.
std::vector<std::string> SourceFiles() {
    std::vector<std::string> files;
    for (auto it = fs::recursive_directory_iterator(SourceDir);
         it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory() &&
            (name.rfind('.', 0) == 0 || (it.depth() == 0 && name.rfind("build", 0) == 0))) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && IsSource(it->path()))
            files.push_back(fs::relative(it->path(), SourceDir).generic_string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string ReadWhole(const std::string& file) {
    std::ifstream in(SourceDir / file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The path of a `#include "..."` line, if the line is one.
std::optional<std::string> QuotedInclude(const std::string& line) {
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#')
        return std::nullopt;
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0)
        return std::nullopt;
    at = line.find_first_not_of(" \t", at + 7);
    if (at == std::string::npos || line[at] != '"')
        return std::nullopt;
    const size_t end = line.find('"', at + 1);
    if (end == std::string::npos)
        return std::nullopt;
    return line.substr(at + 1, end - at - 1);
}

std::vector<Include> IncludesOf(const std::string& file, const std::string& text) {
    std::vector<Include> found;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (const std::optional<std::string> target = QuotedInclude(line))
            found.push_back({file, *target});
    }
    return found;
}

// The includes the table does not allow, one text each.
// The header of a screen or panel: its name is that of a screen's layout ("ObsPanel.h" for
// "ObsPanelLayout.h", "HsiScreen.h" for "HsiLayout.h").
bool IsScreenHeader(const std::set<std::string>& screens, const std::string& header) {
    const std::string stem = fs::path(header).stem().string();
    const std::string screen = "Screen";
    if (screens.count(stem) != 0)
        return true;
    return stem.size() > screen.size() &&
           stem.compare(stem.size() - screen.size(), screen.size(), screen) == 0 &&
           screens.count(stem.substr(0, stem.size() - screen.size())) != 0;
}

// The includes the table does not allow, one text each. A folder entry between two folders of
// one layer (sibling subsystems) does not cover the screens of the lower one: a screen of a
// sibling is opened by id, and a sibling's screen header needs an entry of its own.
std::vector<std::string> Violations(const Table& table, const std::vector<Include>& includes,
                                    const std::set<std::string>& screens) {
    std::vector<std::string> out;
    for (const Include& inc : includes) {
        const std::optional<std::string> from = FolderOf(table, inc.file);
        const std::optional<std::string> to = FolderOf(table, inc.target);
        if (!from || !to || *from == *to)
            continue;  // same folder, or relative to the file
        const Row& row = table.at(*from);
        if (row.any || row.headers.count(inc.target) != 0)
            continue;
        const bool sibling = table.at(*to).layer == row.layer;
        if (row.folders.count(*to) != 0 && !(sibling && IsScreenHeader(screens, inc.target)))
            continue;
        out.push_back(inc.file + " includes \"" + inc.target + "\" (" + *from + " -> " + *to + ")");
    }
    return out;
}

std::map<std::string, std::string> ScreenNamespaces();

using Graph = std::map<std::string, std::set<std::string>>;

// A cycle of `graph` as "a -> b -> a", or empty.
std::string CycleOf(const Graph& graph) {
    std::map<std::string, int> state;  // 1 on the path, 2 done
    std::vector<std::string> path;
    std::string cycle;
    std::function<bool(const std::string&)> visit = [&](const std::string& node) {
        state[node] = 1;
        path.push_back(node);
        const auto edges = graph.find(node);
        if (edges != graph.end()) {
            for (const std::string& next : edges->second) {
                if (state[next] == 1) {
                    auto at = std::find(path.begin(), path.end(), next);
                    for (; at != path.end(); ++at) cycle += *at + " -> ";
                    cycle += next;
                    return true;
                }
                if (state[next] == 0 && visit(next))
                    return true;
            }
        }
        path.pop_back();
        state[node] = 2;
        return false;
    };
    for (const auto& [node, edges] : graph) {
        if (state[node] == 0 && visit(node))
            return cycle;
    }
    return {};
}

TEST(LayeringTable, KnowsTheProgramFoldersAndPointsDownWithoutCycles) {
    const Table table = ReadTable();
    for (const char* folder :
         {"core", "resources", "platform/io", "platform/drawing", "platform/widgets", "gpx",
          "screenbase", "gps", "hsi", "navigation", "map", "recording", "route", "shell", "app"})
        EXPECT_EQ(table.count(folder), 1u) << folder;
    Graph allowed;
    for (const auto& [folder, row] : table) {
        std::set<std::string> targets = row.folders;
        for (const std::string& header : row.headers) targets.insert(FolderPart(header));
        for (const std::string& to : targets) {
            ASSERT_EQ(table.count(to), 1u) << folder << " allows " << to << ", not in the table";
            EXPECT_LE(table.at(to).layer, row.layer) << folder << " -> " << to << " points up";
            allowed[folder].insert(to);
        }
    }
    EXPECT_EQ(CycleOf(allowed), "");
}

TEST(LayeringTable, TheCheckFindsAnIncludeAgainstTheDirection) {
    std::istringstream text(
        "## Allowed includes\n"
        "| folder | layer | may include |\n|---|---|---|\n"
        "| core | 0 | |\n| screenbase | 3 | core |\n| hsi | 4 | core, screenbase |\n"
        "| navigation | 4 | hsi, gps/UpdateFanOut.h, map/MapModel.h, route |\n| gps | 4 | core |\n"
        "| map | 4 | core |\n| route | 4 | core |\n| shell | 5 | * |\n");
    const Table table = ParseTable(text);
    const std::vector<Include> includes = {
        {"hsi/HsiScreen.cpp", "screenbase/Palette.h"},        // down: allowed
        {"hsi/HsiScreen.cpp", "hsi/HsiRenderer.h"},           // own folder
        {"hsi/HsiScreen.cpp", "shell/Startup.h"},             // up to the composition root
        {"hsi/HsiScreen.cpp", "navigation/GoToPanel.h"},      // a sibling not listed
        {"navigation/Nav.cpp", "gps/UpdateFanOut.h"},         // the one header allowed
        {"navigation/Nav.cpp", "gps/SerialLink.h"},           // another header of that folder
        {"navigation/Nav.cpp", "hsi/HsiScreen.h"},            // a sibling's screen, folder entry
        {"navigation/Nav.cpp", "route/Route.h"},              // a sibling's model, folder entry
        {"navigation/Nav.cpp", "route/RouteEditorScreen.h"},  // a sibling's screen
        {"navigation/Nav.cpp", "map/MapModel.h"},             // a header entry
        {"shell/Startup.cpp", "navigation/GoToPanel.h"},      // "*"
        {"tests/gps/SerialLinkTest.cpp", "support/Pty.h"},    // relative to the file
    };
    EXPECT_EQ(
        Violations(table, includes, {"Hsi", "RouteEditor", "GoToPanel"}),
        (std::vector<std::string>{
            "hsi/HsiScreen.cpp includes \"shell/Startup.h\" (hsi -> shell)",
            "hsi/HsiScreen.cpp includes \"navigation/GoToPanel.h\" (hsi -> navigation)",
            "navigation/Nav.cpp includes \"gps/SerialLink.h\" (navigation -> gps)",
            "navigation/Nav.cpp includes \"hsi/HsiScreen.h\" (navigation -> hsi)",
            "navigation/Nav.cpp includes \"route/RouteEditorScreen.h\" (navigation -> route)"}));
    Graph cyclic{{"hsi", {"navigation"}}, {"navigation", {"hsi"}}};
    EXPECT_EQ(CycleOf(cyclic), "hsi -> navigation -> hsi");
}

TEST(Layering, EveryIncludeBetweenFoldersIsOneTheTableAllows) {
    const Table table = ReadTable();
    const std::vector<std::string> files = SourceFiles();
    ASSERT_GT(files.size(), 100u) << "the tree was not found at " << SourceDir;
    std::vector<Include> includes;
    std::vector<std::string> homeless;
    Graph graph;
    for (const std::string& file : files) {
        const std::optional<std::string> from = FolderOf(table, file);
        if (!from) {
            homeless.push_back(file);
            continue;
        }
        for (const Include& inc : IncludesOf(file, ReadWhole(file))) {
            includes.push_back(inc);
            const std::optional<std::string> to = FolderOf(table, inc.target);
            if (to && *to != *from && !table.at(*from).any)
                graph[*from].insert(*to);
        }
    }
    EXPECT_EQ(homeless, std::vector<std::string>{}) << "folders LAYERING.md does not know";
    EXPECT_GT(includes.size(), 300u);
    std::set<std::string> screens;
    for (const auto& [screen, ns] : ScreenNamespaces()) screens.insert(screen);
    ASSERT_EQ(screens.size(), 16u);
    for (const std::string& v : Violations(table, includes, screens)) ADD_FAILURE() << v;
    EXPECT_EQ(CycleOf(graph), "") << "the folders of the program include each other";
}

// The screen namespaces of the layouts: "ObsPanel" -> "obspanel".
std::map<std::string, std::string> ScreenNamespaces() {
    const std::string opening = "namespace marvenna::resources::";
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::directory_iterator(SourceDir / "resources")) {
        const std::string name = entry.path().filename().string();
        const std::string suffix = "Layout.h";
        if (name.size() <= suffix.size() || name == suffix ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string text = ReadWhole("resources/" + name);
        const size_t at = text.find(opening);
        if (at == std::string::npos)
            continue;
        const size_t from = at + opening.size();
        const size_t end = text.find_first_of(" {", from);
        out[name.substr(0, name.size() - suffix.size())] = text.substr(from, end - from);
    }
    return out;
}

bool IsWord(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// Every identifier of `text` that qualifies a name ("obspanel" of "obspanel::CourseLabel"),
// and every one right after "resources::" ("namespace ids = resources::obspanel;").
std::set<std::string> QualifierNames(const std::string& text) {
    std::set<std::string> names;
    size_t i = 0;
    while (i < text.size()) {
        if (!IsWord(text[i])) {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < text.size() && IsWord(text[i])) ++i;
        const std::string word = text.substr(start, i - start);
        const bool qualifies = text.compare(i, 2, "::") == 0;
        const std::string after = "resources::";
        const bool afterResources =
            start >= after.size() && text.compare(start - after.size(), after.size(), after) == 0;
        if (qualifies || afterResources)
            names.insert(word);
    }
    return names;
}

TEST(Layering, NoProgramSourceNamesAnotherScreensControlIds) {
    const Table table = ReadTable();
    const std::map<std::string, std::string> screens = ScreenNamespaces();
    ASSERT_EQ(screens.size(), 16u) << "one layout per screen and panel";
    std::set<std::string> namespaces;
    for (const auto& [screen, ns] : screens) namespaces.insert(ns);
    for (const std::string& file : SourceFiles()) {
        const std::optional<std::string> folder = FolderOf(table, file);
        if (!folder || table.at(*folder).any || *folder == "resources")
            continue;
        const std::string stem = fs::path(file).stem().string();
        std::set<std::string> own;
        for (const auto& [screen, ns] : screens) {
            // A screen split by concern keeps the parts in files named after it
            // ("MapScreenCalibration.cpp").
            if (stem == screen || stem.rfind(screen + "Screen", 0) == 0)
                own.insert(ns);
        }
        const std::string text = ReadWhole(file);
        const std::set<std::string> named_here = QualifierNames(text);
        for (const std::string& ns : named_here) {
            if (namespaces.count(ns) != 0 && own.count(ns) == 0)
                ADD_FAILURE() << file << " names the control ids of " << ns;
        }
        for (const Include& inc : IncludesOf(file, text)) {
            const std::string& t = inc.target;
            const std::string prefix = "resources/", suffix = "Layout.h";
            if (t.rfind(prefix, 0) != 0 || t.size() <= prefix.size() + suffix.size() ||
                t.compare(t.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            const std::string screen =
                t.substr(prefix.size(), t.size() - prefix.size() - suffix.size());
            if (screens.count(screen) != 0 && own.count(screens.at(screen)) == 0)
                ADD_FAILURE() << file << " includes the layout of " << screen;
        }
    }
}

// The places of `text` that reach a screen through the registry: "screens." and a name, as
// in "screens.goTo->showTarget(...)" (the word "screens" alone, or "ScreenSet", is no reach-in).
std::vector<std::string> RegistryReachIns(const std::string& text) {
    std::vector<std::string> out;
    const std::string word = "screens.";
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        if (at > 0 && (IsWord(text[at - 1]) || text[at - 1] == '.'))
            continue;
        size_t end = at + word.size();
        while (end < text.size() && IsWord(text[end])) ++end;
        if (end > at + word.size())
            out.push_back(text.substr(at, end - at));
    }
    return out;
}

TEST(Layering, TheRegistryCheckFindsAReachIn) {
    struct Case {
        const char* text;
        std::vector<std::string> found;
    };
    const Case cases[] = {
        {"if (screens.obs != nullptr) screens.obs->switchObs(true);",
         {"screens.obs", "screens.obs"}},
        {"// the screens. Each one", {}},
        {"ScreenSet screens; myscreens.x; o.screens.y;", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(RegistryReachIns(c.text), c.found) << c.text;
}

// A screen is handed the peers it calls at start-up; only start-up (and the base that keeps
// the registry) names the registry's slots.
TEST(Layering, OnlyStartUpReachesAScreenThroughTheRegistry) {
    const Table table = ReadTable();
    for (const std::string& file : SourceFiles()) {
        const std::optional<std::string> folder = FolderOf(table, file);
        if (!folder || table.at(*folder).any || *folder == "screenbase" ||
            file == "shell/Startup.cpp")
            continue;
        for (const std::string& reach : RegistryReachIns(ReadWhole(file)))
            ADD_FAILURE() << file << " reaches " << reach << " through the registry";
    }
}

}  // namespace
