#include "service/calls/soap_pool.h"

#include <vector>

#include <gtest/gtest.h>
#include <stdsoap2.h>

#include "platform/ui/scripted_prompt_provider.h"

namespace {

class SoapPoolTest : public ::testing::Test {
  protected:
    void SetUp() override { previous_ = SetPromptProvider(script_); }
    void TearDown() override { SetPromptProvider(previous_); }

    std::vector<soap*> TakeAll(SoapPool& pool) {
        std::vector<soap*> taken;
        for (int i = 0; i < SoapPool::kCount; ++i) taken.push_back(pool.Acquire());
        return taken;
    }

    std::shared_ptr<ScriptedPromptProvider> script_ = std::make_shared<ScriptedPromptProvider>();
    std::shared_ptr<PromptProvider> previous_;
};

TEST_F(SoapPoolTest, TwentyFirstTakerGetsNoneAndTheMessageUntilOneComesBack) {
    SoapPool pool;
    const auto taken = TakeAll(pool);
    for (soap* context : taken) {
        ASSERT_NE(context, nullptr);
        // The pool's own time-outs; a proxy sets its 3 seconds when it initialises the context.
        EXPECT_EQ(context->recv_timeout, SoapPool::kPoolTimeoutSeconds);
        EXPECT_EQ(context->connect_timeout, SoapPool::kPoolTimeoutSeconds);
    }
    EXPECT_EQ(script_->Count(), 0u);

    EXPECT_EQ(pool.Acquire(), nullptr);
    EXPECT_EQ(pool.Acquire(), nullptr);
    const auto shown = script_->History();
    ASSERT_EQ(shown.size(), 2u) << "every refused take shows the message";
    EXPECT_EQ(shown[0].text, L"soap pool full!");
    EXPECT_EQ(shown[0].type, MB_OK);

    ASSERT_TRUE(pool.Release(taken[7]));
    EXPECT_EQ(pool.Acquire(), taken[7]);
    for (soap* context : taken) pool.Release(context);
    EXPECT_EQ(pool.FreeCount(), SoapPool::kCount);
}

TEST_F(SoapPoolTest, ContextsComeBackAtTheEndOfTheFreeList) {
    SoapPool pool;
    soap* first = pool.Acquire();
    soap* second = pool.Acquire();
    ASSERT_TRUE(pool.Release(first));
    // 19 were free before the give-back: the oldest of them comes next, not the one given back.
    std::vector<soap*> rest{pool.Acquire()};
    EXPECT_NE(rest[0], first);
    for (int i = 0; i < SoapPool::kCount - 3; ++i) rest.push_back(pool.Acquire());
    EXPECT_EQ(pool.Acquire(), first);
    EXPECT_EQ(pool.FreeCount(), 0);
    for (soap* context : rest) pool.Release(context);
    pool.Release(first);
    pool.Release(second);
}

TEST_F(SoapPoolTest, RefusesContextsItDoesNotHandOut) {
    SoapPool pool;
    SoapPool other;
    soap* mine = pool.Acquire();
    soap* foreign = other.Acquire();
    EXPECT_FALSE(pool.Release(nullptr));
    EXPECT_FALSE(pool.Release(foreign));
    EXPECT_TRUE(pool.Release(mine));
    EXPECT_FALSE(pool.Release(mine)) << "a double give-back would hand the context out twice";
    EXPECT_EQ(pool.FreeCount(), SoapPool::kCount);
    other.Release(foreign);
}

TEST_F(SoapPoolTest, ClearFreesFreeAndReturnedContexts) {
    // Under the address sanitizer this shows each context freed exactly once.
    SoapPool pool;
    soap* held = pool.Acquire();
    soap_init(held);
    pool.Release(held);
    pool.Clear();
    EXPECT_EQ(pool.FreeCount(), 0);
    EXPECT_EQ(pool.Acquire(), nullptr);
    pool.Fill();
    EXPECT_EQ(pool.FreeCount(), SoapPool::kCount);
}

}  // namespace
