#pragma once
// The tests of one program share its process and its background runner. A server call that a
// test left queued or running would otherwise go out after the next test has pointed the client
// at its own fake server and session, and take the answer scripted for that test. Each test
// therefore ends only once every call handed to the runner has ended (their deliveries stay
// queued; the screens they were for are gone, so they are dropped).
#include <gtest/gtest.h>

#include "Rvx.Async.h"

class TEsperaTrabalhos final : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo&) override { TAsync::AguardarTrabalhos(); }
};

// Installs the wait; call before RUN_ALL_TESTS.
inline void EsperarTrabalhosAoFimDeCadaTeste()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new TEsperaTrabalhos);
}
