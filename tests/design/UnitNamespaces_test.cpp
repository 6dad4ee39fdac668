// Each declaration unit's generated C++ lives in a namespace of its own, so the shape control and
// the PCB pad shape, both named TShape, meet in one file; so do the timer component and the window
// system's private timer record.
#include <gtest/gtest.h>

#include <type_traits>

#include "platform/WindowSystem.h"
#include "design/PCBProcs.h"
#include "ui/ExtCtrls.h"

namespace qw {
namespace {

static_assert(std::is_class_v<qw::TShape> && std::is_enum_v<qw::RT_PCB::TShape>);
static_assert(std::is_base_of_v<TComponent, qw::TTimer> && std::is_aggregate_v<qw::ws::TTimer>);

TEST(UnitNamespaces, TheShapeControlAndThePadShapeMeetInOneFile) {
  qw::TShape Control(nullptr);
  Control.SetShape(stCircle);
  EXPECT_EQ(Control.Shape(), stCircle);
  EXPECT_STREQ(Control.ClassName(), "TShape");

  RT_PCB::TShape Pad = RT_PCB::eOctagonal;
  EXPECT_EQ(ShapeToString(Pad), "Octagonal");
  EXPECT_EQ(StringToShape("circle"), RT_PCB::eCircleShape);
  // The metadata keeps the unit's declared names, beside the control's class name.
  EXPECT_STREQ(idl::Enum_TShape.Name, "TShape");
  EXPECT_EQ(idl::Enum_TShape.Names.size(), 10u);
  EXPECT_STREQ(idl::Unit_RT_PCB.FindEnum("TShape")->NameOf(Pad), "eOctagonal");
}

}  // namespace
}  // namespace qw
