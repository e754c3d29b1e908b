// Every method of every implemented interface: its name resolves on the
// exposer of its class, and Invoke with its DISPID reaches the member body
// in slot 7 + k of that class.
#include <gtest/gtest.h>

#include <map>

#include "dispatch_support.h"

using namespace dispatch_test;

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

    int reached = 0;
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
    EXPECT_EQ(reached, 7229);
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, first: " << wrong.front();
}
