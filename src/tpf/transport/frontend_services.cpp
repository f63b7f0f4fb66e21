#include "frontend_services.h"

#include "tpf/tpf_core.h"

namespace tpf::transport {

namespace {

constexpr FrontendServices kLibrary{tpf_dpdrho_, tpf_dpdrho_2_, tpf_dpdv_2_, tpf_dpdt_,
                                    tpf_dpdt_2_, tpf_cv_,       tpf_cp_,     tpf_fres_,
                                    tpf_z_,      tpf_cv_ideal_, tpf_mu_,     tpf_mu_1p_,
                                    tpfmu1p_,    tpfmu2p_,      tpf_sat1_t_};

// Constant-initialised, so an engine called during another file's static
// initialisation already finds the front end.
constinit FrontendServices gServices = kLibrary;

}  // namespace

FrontendServices LibraryFrontend() { return kLibrary; }

const FrontendServices &Frontend() { return gServices; }

FrontendServices ReplaceFrontend(const FrontendServices &services) {
  const FrontendServices previous = gServices;
  gServices = services;
  return previous;
}

}  // namespace tpf::transport
