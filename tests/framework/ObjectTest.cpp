/*
 * Checks the runtime class information: the macros tie each class to its base, IsKindOf and
 * DYNAMIC_DOWNCAST follow that chain, and CreateObject builds objects from it. The small classes
 * below give a two-step chain, CSquare to CShape to CObject, and one unrelated branch.
 */
#include "framework/Object.h"
#include "framework/Wnd.h"
#include "framework/GdiObject.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Declared with DYNAMIC only: it can be identified, but CreateObject returns null for it.
class CShape : public CObject {
    DECLARE_DYNAMIC(CShape)
public:
    int sides = 0;
};

class CSquare : public CShape {
    DECLARE_DYNCREATE(CSquare)
public:
    // Setting 4 over the base's 0 lets a test see that CreateObject ran this constructor.
    CSquare() { sides = 4; }
};

class CUnrelated : public CObject {
    DECLARE_DYNCREATE(CUnrelated)
};

IMPLEMENT_DYNAMIC(CShape, CObject)
IMPLEMENT_DYNCREATE(CSquare, CShape)
IMPLEMENT_DYNCREATE(CUnrelated, CObject)

}  // namespace

TEST(RuntimeClassTest, IsKindOfFollowsTheBaseChain)
{
    CSquare square;
    CObject* p = &square;
    EXPECT_TRUE(p->IsKindOf(RUNTIME_CLASS(CSquare)));
    EXPECT_TRUE(p->IsKindOf(RUNTIME_CLASS(CShape)));
    EXPECT_TRUE(p->IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(p->IsKindOf(RUNTIME_CLASS(CUnrelated)));
    CShape shape;
    // The chain is followed upwards only, so a base object is not of the derived kind.
    EXPECT_FALSE(shape.IsKindOf(RUNTIME_CLASS(CSquare)));
    EXPECT_STREQ(p->GetRuntimeClass()->m_lpszClassName, "CSquare");
    EXPECT_EQ(RUNTIME_CLASS(CSquare)->m_pBaseClass, RUNTIME_CLASS(CShape));
    EXPECT_EQ(DYNAMIC_DOWNCAST(CShape, p), &square);
    EXPECT_EQ(DYNAMIC_DOWNCAST(CUnrelated, p), nullptr);
}

TEST(RuntimeClassTest, CreateObjectOnlyForDynCreate)
{
    // CreateObject hands over a heap object that the caller must delete.
    std::unique_ptr<CObject> obj(RUNTIME_CLASS(CSquare)->CreateObject());
    ASSERT_NE(obj, nullptr);
    ASSERT_TRUE(obj->IsKindOf(RUNTIME_CLASS(CSquare)));
    EXPECT_EQ(static_cast<CSquare*>(obj.get())->sides, 4);
    EXPECT_EQ(RUNTIME_CLASS(CShape)->CreateObject(), nullptr);

    // Found by its text name alone, through the registered classes.
    std::unique_ptr<CObject> byName(CRuntimeClass::CreateObject("CUnrelated"));
    ASSERT_NE(byName, nullptr);
    EXPECT_TRUE(byName->IsKindOf(RUNTIME_CLASS(CUnrelated)));
    EXPECT_EQ(CRuntimeClass::FromName("CNoSuchClass"), nullptr);
}

TEST(RuntimeClassTest, FrameworkClassesCarryTheirInformation)
{
    // Neither the window nor the pen has a handle; class information does not depend on one.
    CWnd wnd;
    EXPECT_TRUE(wnd.IsKindOf(RUNTIME_CLASS(CCmdTarget)));
    CPen pen;
    EXPECT_TRUE(pen.IsKindOf(RUNTIME_CLASS(CGdiObject)));
    EXPECT_FALSE(pen.IsKindOf(RUNTIME_CLASS(CBrush)));
    std::unique_ptr<CObject> w(RUNTIME_CLASS(CWnd)->CreateObject());
    EXPECT_TRUE(w && w->IsKindOf(RUNTIME_CLASS(CWnd)));
}
