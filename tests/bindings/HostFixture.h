// Scripts with the binding units of the host's programming interface: the class library's units
// (ScriptFixture.h) and, per test, the host units it starts; all registered anew for each test.
#pragma once

#include "ScriptFixture.h"
#include "bindings/HostUnits.h"

namespace qw::test {

class HostBindingTest : public BindingTest {
protected:
  void TearDown() override {
    BindingTest::TearDown();
    Finalize_HostBindings();
  }
};

}  // namespace qw::test
