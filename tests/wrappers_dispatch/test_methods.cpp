// Every method of every implemented interface: its name resolves on the
// exposer of its class, and Invoke with its DISPID reaches the member body
// in slot 7 + k of that class.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "dispatch_support.h"

using namespace dispatch_test;

namespace {

// The members that families write by hand (classes/<family>/members.list):
// their own tests call them; here only their names are resolved.
std::set<std::string> HandWrittenMembers()
{
    std::set<std::string> names;
    for (const auto& dir : std::filesystem::directory_iterator(KVQT_WRAPPER_CLASSES_DIR)) {
        std::ifstream list(dir.path() / "members.list");
        for (std::string line; std::getline(list, line);) {
            line = line.substr(0, line.find('#'));
            const auto first = line.find_first_not_of(" \t\r");
            if (first == std::string::npos) continue;
            names.insert(line.substr(first, line.find_last_not_of(" \t\r") + 1 - first));
        }
    }
    return names;
}

}  // namespace

TEST(WrapperMethods, EveryNameResolvesAndEveryDispidReachesItsMember)
{
    // The exposer of each class: the one whose last level is that class.
    std::map<std::string, const ChainRow*> own;
    for (const ChainRow& row : Chains())
        if (row.levels.back() == row.cls) own[row.cls] = &row;
    ASSERT_EQ(own.size(), 580u);

    std::map<unsigned, std::vector<const MethodRow*>> byClass;
    for (const MethodRow& m : Methods()) byClass[m.wrapperIndex].push_back(&m);

    // Wrapper index order is the order of the exposers that own a class.
    std::vector<const ChainRow*> ownInOrder;
    for (const ChainRow& row : Chains())
        if (row.levels.back() == row.cls) ownInOrder.push_back(&row);

    const std::set<std::string> handWritten = HandWrittenMembers();
    int reached = 0;
    int resolvedOnly = 0;
    std::vector<std::string> wrong;
    for (unsigned w = 0; w < ownInOrder.size(); ++w) {
        auto it = byClass.find(w);
        if (it == byClass.end()) continue;
        CComPtr<IDispatch> e = MakeExposer(Wide(ownInOrder[w]->typeName).c_str());
        ASSERT_TRUE(e) << ownInOrder[w]->typeName;
        for (const MethodRow* m : it->second) {
            DISPID id = 0;
            if (IdOfName(e, m->name, &id) != S_OK || id != m->dispid) {
                wrong.push_back(std::string(m->name) + ": name");
                continue;
            }
            if (handWritten.count(m->name)) {
                ++resolvedOnly;
                continue;
            }
            ForgetMemberCall();
            EXCEPINFO excep{};
            const HRESULT hr = CallMethod(e, id, m->args, &excep);
            const MemberCall call = LastMemberCall();
            if (hr != DISP_E_EXCEPTION || excep.scode != E_NOTIMPL || call.wrapperIndex != w || call.k != m->k) {
                wrong.push_back(std::string(m->name) + ": reached " + std::to_string(call.wrapperIndex) + "/" +
                                std::to_string(call.k));
                continue;
            }
            ++reached;
        }
    }
    EXPECT_EQ(resolvedOnly, int(handWritten.size()));
    EXPECT_EQ(reached + resolvedOnly, 7229);
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, first: " << wrong.front();
}
