// The units database: the process's manager and its lifetime, the domain and
// unit records, lookups and the preferred-unit links.
#include <cstdlib>
#include <cstring>

#include "expressions/units/units.h"
#include "expressions/units/units_internal.h"
#include "runtime/at_end.h"
#include "runtime/global_system.h"
#include "runtime/messages.h"

namespace {

UnitsManager *processManager = nullptr;

// Frees a database still held when the process ends (a run that never reached
// its end of run), so that nothing outlives the library.
struct ExitRelease {
  ~ExitRelease() { FreeAllUnitStuff(); }
} exitRelease;

void FreeAtEnd(int /*status*/, int /*argument*/) { FreeAllUnitStuff(); }

// The null link at the end of a list of named records, where node is to be
// appended; NULL when node, or a record of its name, is in the list already.
template <class Node>
Node **EndLinkFor(Node **head, const Node *node) {
  Node **link = head;
  for (; *link != nullptr; link = &(*link)->next) {
    if (*link == node || std::strcmp((*link)->name, node->name) == 0) return nullptr;
  }
  return link;
}

void FreeDomains(QORUnitDomain *domain) {
  while (domain != nullptr) {
    QORUnitDomain *next = domain->next;
    FreeQORUnitDomain(domain);
    domain = next;
  }
}

}  // namespace

namespace qor::units {

UnitsManager *CurrentManager() { return processManager; }

QORUnitDomain *DomainHoldingBoth(UnitsManager *manager, const char *a, const char *b) {
  if (manager == nullptr || a == nullptr || b == nullptr) return nullptr;
  for (QORUnitDomain *d = manager->domains; d != nullptr; d = d->next)
    if (GetDomainUnit(d, a) != nullptr && GetDomainUnit(d, b) != nullptr) return d;
  return nullptr;
}

}  // namespace qor::units

extern "C" UnitsManager *InitUnitsManager(const char *directory) {
  if (processManager != nullptr) return processManager;
  // Without a model system there is no run to end; the database then lives
  // until the process ends.
  if (GetGlobalSystem() != nullptr) QorInstallAtEnd(&FreeAtEnd, 0);

  auto *manager = static_cast<UnitsManager *>(std::calloc(1, sizeof(UnitsManager)));
  if (manager == nullptr) MemoryError("InitUnitsManager");
  manager->directory = qor::units::HeapCopy(directory != nullptr ? directory : "$QOR");
  manager->fileName = qor::units::HeapCopy("QOR.units");
  processManager = manager;
  if (manager->directory == nullptr || manager->fileName == nullptr)
    MemoryError("InitUnitsManager");

  // A file that cannot be read leaves the database empty for the rest of the
  // run: the manager stays, so the file is not tried again.
  if (ReadUnitsFile(manager) == 0) SetPreferredDomainLinks(manager);
  return manager;
}

extern "C" void FreeAllUnitStuff(void) {
  UnitsManager *manager = processManager;
  processManager = nullptr;
  if (manager == nullptr) return;
  FreeDomains(manager->domains);
  std::free(manager->directory);
  std::free(manager->fileName);
  std::free(manager);
}

extern "C" void FreeQORUnitDomain(QORUnitDomain *domain) {
  if (domain == nullptr) return;
  for (QORUnit *unit = domain->units; unit != nullptr;) {
    QORUnit *next = unit->next;
    FreeQORUnit(unit);
    unit = next;
  }
  std::free(domain->name);
  std::free(domain);
}

extern "C" void FreeQORUnit(QORUnit *unit) {
  if (unit == nullptr) return;
  std::free(unit->name);
  std::free(unit->conversion);
  std::free(unit->preferredName);
  std::free(unit->bridgeName);
  std::free(unit);
}

extern "C" QORUnitDomain *GetUnitDomainPtr(const char *name) {
  auto *domain = static_cast<QORUnitDomain *>(std::calloc(1, sizeof(QORUnitDomain)));
  if (domain == nullptr) return nullptr;
  domain->name = qor::units::HeapCopy(name != nullptr ? name : "");
  if (domain->name == nullptr) {
    std::free(domain);
    return nullptr;
  }
  return domain;
}

extern "C" int AddDomain(UnitsManager *manager, QORUnitDomain *domain) {
  if (manager == nullptr || domain == nullptr) return -1;
  QORUnitDomain **link = EndLinkFor(&manager->domains, domain);
  if (link == nullptr) return -1;
  domain->next = nullptr;
  *link = domain;
  return 0;
}

extern "C" QORUnit *GetUnitPtr(const char *name, const char *conversion, double factor,
                               double offset, int bracket, int base, const char *preferredName,
                               const char *bridgeName, double bridgeFactor, double bridgeOffset) {
  auto *unit = static_cast<QORUnit *>(std::calloc(1, sizeof(QORUnit)));
  if (unit == nullptr) MemoryError("GetUnitPtr");
  unit->name = qor::units::HeapCopy(name != nullptr ? name : "");
  unit->conversion = qor::units::HeapCopy(conversion != nullptr ? conversion : "");
  unit->preferredName = qor::units::HeapCopy(preferredName != nullptr ? preferredName : "");
  unit->bridgeName = qor::units::HeapCopy(bridgeName != nullptr ? bridgeName : "");
  if (unit->name == nullptr || unit->conversion == nullptr || unit->preferredName == nullptr ||
      unit->bridgeName == nullptr) {
    FreeQORUnit(unit);
    MemoryError("GetUnitPtr");
  }
  unit->factor = factor;
  unit->offset = offset;
  unit->bracket = bracket;
  unit->base = base;
  unit->bridgeFactor = bridgeFactor;
  unit->bridgeOffset = bridgeOffset;
  return unit;
}

extern "C" int AddUnit(QORUnitDomain *domain, QORUnit *unit) {
  if (domain == nullptr || unit == nullptr) return -1;
  QORUnit **link = EndLinkFor(&domain->units, unit);
  if (link == nullptr) return -1;
  unit->next = nullptr;
  unit->domain = domain;
  *link = unit;
  if (unit->base) domain->baseUnit = unit;
  if (unit->bracket) domain->bracketed = unit;
  return 0;
}

extern "C" QORUnit *GetDomainUnit(QORUnitDomain *domain, const char *name) {
  if (domain == nullptr || name == nullptr) return nullptr;
  for (QORUnit *unit = domain->units; unit != nullptr; unit = unit->next)
    if (std::strcmp(unit->name, name) == 0) return unit;
  return nullptr;
}

extern "C" QORUnit *GetUnit(UnitsManager *manager, const char *name) {
  if (manager == nullptr) manager = InitUnitsManager("$QOR");
  if (name == nullptr) return nullptr;
  for (QORUnitDomain *domain = manager->domains; domain != nullptr; domain = domain->next)
    if (QORUnit *unit = GetDomainUnit(domain, name)) return unit;
  return nullptr;
}

extern "C" void SetPreferredDomainLinks(UnitsManager *manager) {
  if (manager == nullptr) return;
  for (QORUnitDomain *domain = manager->domains; domain != nullptr; domain = domain->next)
    SetPreferredUnitLinks(manager, domain);
}

extern "C" void SetPreferredUnitLinks(UnitsManager *manager, QORUnitDomain *domain) {
  if (manager == nullptr || domain == nullptr) return;
  // The domain that the base unit bridges to, when that is another domain.
  QORUnitDomain *bridged = nullptr;
  if (domain->baseUnit != nullptr && domain->baseUnit->bridgeName[0] != '\0') {
    QORUnit *bridge = GetUnit(manager, domain->baseUnit->bridgeName);
    if (bridge != nullptr && bridge->domain != domain) bridged = bridge->domain;
  }
  for (QORUnit *unit = domain->units; unit != nullptr; unit = unit->next) {
    if (unit->preferredName[0] != '\0' && std::strcmp(unit->preferredName, unit->name) != 0)
      unit->preferred = GetDomainUnit(domain, unit->preferredName);
    else if (bridged != nullptr)
      unit->preferred = GetDomainUnit(bridged, unit->preferredName);
    else
      unit->preferred = nullptr;
  }
}

extern "C" const char *GetPreferredUnitName(UnitsManager *manager, const char *name) {
  QORUnit *unit = GetUnit(manager, name);
  return unit != nullptr ? unit->preferredName : name;
}

extern "C" const char *GetConversionString(const QORUnit *unit) {
  if (unit == nullptr || unit->conversion == nullptr || unit->conversion[0] == '\0') return "*1";
  return unit->conversion;
}
