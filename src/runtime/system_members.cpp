#include "runtime/system_members.h"

#include "runtime/messages.h"

namespace {

struct MemberOwner {
  QorMemberCreateFn create;
  QorMemberReleaseFn release;
};

// Constant-initialised, so that owners registering from their own static
// initialisers find it ready whatever the order of initialisation.
MemberOwner owners[QOR_MEMBER_COUNT] = {};

bool Valid(QorSystemMember member) { return member >= 0 && member < QOR_MEMBER_COUNT; }

}  // namespace

extern "C" void QorRegisterSystemMember(QorSystemMember member, QorMemberCreateFn create,
                                        QorMemberReleaseFn release) {
  if (!Valid(member)) return;
  owners[member] = {create, release};
}

namespace qor {

void *CreateSystemMember(QorSystemMember member, GlobalSystem *system, const char *who) {
  if (!Valid(member) || owners[member].create == nullptr) return nullptr;
  void *made = owners[member].create(system);
  if (made == nullptr) MemoryError(who);
  return made;
}

void ReleaseSystemMember(QorSystemMember member, GlobalSystem *system) {
  if (Valid(member) && owners[member].release != nullptr) owners[member].release(system);
}

}  // namespace qor
