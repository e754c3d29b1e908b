// Every method of every implemented interface: its name resolves on the
// exposer of its class, and Invoke with its DISPID reaches the default member
// body in slot 7 + k of that class.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "dispatch_support.h"

using namespace dispatch_test;

namespace {

// The members left with the default body (the generator's list of them):
// only these are called here, since a made member would run Qt for real.
// Every made member is defined against its interface's declaration, so its
// slot is checked by the compiler.
std::set<std::string> DefaultBodyMembers()
{
    std::set<std::string> names;
    std::ifstream list(KVQT_UNMADE_MEMBERS);
    for (std::string line; std::getline(list, line);) {
        if (line.rfind("    ", 0) != 0) continue;  // class lines and the heading
        const auto start = line.find_first_not_of(' ');
        names.insert(line.substr(start, line.find(':') - start));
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

    const std::set<std::string> defaultBody = DefaultBodyMembers();
    ASSERT_FALSE(defaultBody.empty());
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
            if (!defaultBody.count(m->name)) {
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
    int defaultBodyMethods = 0;  // the list also names the extra virtual behind QImage's methods
    for (const MethodRow& m : Methods()) defaultBodyMethods += int(defaultBody.count(m.name));
    EXPECT_EQ(reached, defaultBodyMethods);
    EXPECT_EQ(reached + resolvedOnly, 7229);
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, first: " << wrong.front();
}
