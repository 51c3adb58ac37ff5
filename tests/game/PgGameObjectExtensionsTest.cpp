/*
 * Checks the helpers that find a child object by name and that add new children, using a small
 * tree built afresh for each test. Two objects in it are named Target at different depths, so the
 * address a lookup returns reveals its search order. A log capture beside the world shows whether
 * a failed lookup reported anything.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "utils/PgGameObjectExtensions.h"

namespace probe {
/// A behaviour in a namespace: the helpers name objects after the unqualified class name.
class SoundSource : public engine::Behaviour {};
}  // namespace probe

namespace snipdrop::test {
namespace {

using X = PgGameObjectExtensions;

/// Root
///   A
///     Target   (a grandchild)
///       Deep
///   B
///   Target     (a direct child, after A)
class ExtensionsTest : public ::testing::Test {
 protected:
  // Initialisation follows the order of the member declarations, so the world exists first and
  // each parent is made before its children. Moving a member below one that depends on it would
  // break this.
  ExtensionsTest()
      : root(world.createObject("Root")),
        a(world.createObject("A", &root)),
        grandchild(world.createObject("Target", &a)),
        deep(world.createObject("Deep", &grandchild)),
        b(world.createObject("B", &root)),
        direct(world.createObject("Target", &root)) {}

  engine::World world;
  engine::LogCapture log;
  engine::GameObject& root;
  engine::GameObject& a;
  engine::GameObject& grandchild;
  engine::GameObject& deep;
  engine::GameObject& b;
  engine::GameObject& direct;
};

TEST_F(ExtensionsTest, DirectLookupSeesOnlyChildrenTheRecursiveOneSearchesPreOrder) {
  EXPECT_EQ(X::GetChildGameObjectByName(root, "Target"), &direct);
  EXPECT_EQ(X::GetChildGameObjectByNameRec(root, "Target"), &grandchild) << "A's subtree comes before the next sibling";
  EXPECT_EQ(X::GetChildGameObjectByName(root, "Deep", false), nullptr);
  EXPECT_EQ(X::GetChildGameObjectByNameRec(root, "Deep"), &deep);
  EXPECT_EQ(X::GetChildGameObjectByNameRec(a, "Target"), &grandchild) << "a match is returned before its children";
  EXPECT_EQ(X::GetChildGameObjectByName(root, "Root", false), nullptr) << "the object itself is not its child";
  // The lookups above that found nothing passed false, so none of them may leave a line.
  EXPECT_EQ(log.lines().size(), 0u);
}

TEST_F(ExtensionsTest, AMissingChildLogsOneErrorOnlyWhenAsked) {
  struct Case {
    const char* name;
    // Both lookups share this signature, so one loop can hold them to the same rules.
    engine::GameObject* (*find)(engine::GameObject&, const std::string&, bool);
  };
  for (const Case& c : {Case{"direct", &X::GetChildGameObjectByName}, Case{"recursive", &X::GetChildGameObjectByNameRec}}) {
    SCOPED_TRACE(c.name);
    // Drops the line left by the previous case so that the counts start from zero.
    log.clear();
    EXPECT_EQ(c.find(root, "target", false), nullptr) << "names are case-sensitive";
    EXPECT_EQ(log.lines().size(), 0u);
    EXPECT_EQ(c.find(root, "Missing", true), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Error);
    EXPECT_EQ(log.lines()[0].text, "Root do not have object Missing");
  }
}

TEST_F(ExtensionsTest, AddGameObjectMakesANamedChildThatKeepsItsWorldPlacement) {
  // The parent is moved and scaled so that the two possible outcomes differ: a child that simply
  // took over its parent's frame would end up at (1, 2, 3) with scale 2 instead of at the origin
  // with scale 1.
  b.transform().setPosition(glm::vec3(1.0f, 2.0f, 3.0f));
  b.transform().setLocalScale(glm::vec3(2.0f));
  engine::GameObject& made = X::AddGameObject(b, "Holder");
  EXPECT_EQ(made.name(), "Holder");
  EXPECT_EQ(made.parent(), &b);
  EXPECT_EQ(X::GetChildGameObjectByName(b, "Holder"), &made);
  // A new object starts at the world origin with unit scale; parenting keeps that placement.
  const glm::vec3 at = made.transform().position();
  // A tolerance is used because the placement has to be worked back through the parent's
  // transform.
  EXPECT_NEAR(glm::length(at), 0.0f, 1e-5f);
  EXPECT_NEAR(made.transform().lossyScale().x, 1.0f, 1e-5f);
}

TEST_F(ExtensionsTest, AddGameObjectOfATypeIsNamedAfterTheTypeUnlessNamed) {
  probe::SoundSource& unnamed = X::AddGameObject<probe::SoundSource>(b);
  EXPECT_EQ(unnamed.gameObject().name(), "SoundSource");
  EXPECT_EQ(unnamed.gameObject().parent(), &b);
  EXPECT_EQ(unnamed.gameObject().getComponent<probe::SoundSource>(), &unnamed);

  probe::SoundSource& named = X::AddGameObject<probe::SoundSource>(b, "Music");
  EXPECT_EQ(named.gameObject().name(), "Music");
  EXPECT_NE(&named.gameObject(), &unnamed.gameObject());
}

}  // namespace
}  // namespace snipdrop::test
