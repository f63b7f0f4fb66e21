/* The members of the global system record that the layers above the runtime
 * own: the global-parameter store, the wall-clock record, the linear-analysis
 * study, the integrators' solver members and the expression forest. The
 * runtime allocates the record; each owner registers how its member is made
 * and released, and the record's creation and deletion call what is
 * registered, in the record's own order. A member whose owner is not linked
 * into the program stays empty, as nothing could use it. */
#ifndef QOR_SYSTEM_MEMBERS_H
#define QOR_SYSTEM_MEMBERS_H

#include "runtime/global_system.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum QorSystemMember {
  QOR_MEMBER_GLOBAL_PARAMS,    /* globalParams, made with the record */
  QOR_MEMBER_WALL_CLOCK,       /* wallClock, made with the record */
  QOR_MEMBER_LINEAR_ANALYSIS,  /* ala, made with the record */
  QOR_MEMBER_EXPLICIT_SOLVER,  /* solver of an explicit model, made by its driver */
  QOR_MEMBER_IMPLICIT_SOLVER,  /* solver of an implicit model, made by its driver */
  QOR_MEMBER_EXPRESSION_FOREST, /* property slot "BINARYTREE", made on first use */
  QOR_MEMBER_COUNT
} QorSystemMember;

/* Makes the member for a new record; NULL is a failed allocation. */
typedef void *(*QorMemberCreateFn)(GlobalSystem *system);
/* Releases the member of a record being deleted. */
typedef void (*QorMemberReleaseFn)(GlobalSystem *system);

/* Registers the owner's functions; either may be NULL (a member made later by
 * its owner has no create function). Owners register when they are loaded. */
void QorRegisterSystemMember(QorSystemMember member, QorMemberCreateFn create,
                             QorMemberReleaseFn release);

#ifdef __cplusplus
}

namespace qor {
/* The registered owner's member for a new record, nullptr when no owner is
 * registered; a failed creation is the memory error of who. */
void *CreateSystemMember(QorSystemMember member, GlobalSystem *system, const char *who);
/* The registered owner's release; nothing when none is registered. */
void ReleaseSystemMember(QorSystemMember member, GlobalSystem *system);

/* An owner's registration, as a static object of the owner's own source. */
struct SystemMemberOwner {
  SystemMemberOwner(QorSystemMember member, QorMemberCreateFn create, QorMemberReleaseFn release) {
    QorRegisterSystemMember(member, create, release);
  }
};
}  // namespace qor
#endif
#endif
