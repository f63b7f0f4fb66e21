/* The compiled catalogue of the two-phase fluids: one table per kind of
 * constant, each indexed by property slot (0-34 built-in fluids, 35-44 user
 * slots, empty). init_prop_ copies it into the property table; nothing else
 * should read it, since engines read the table, which user fluids extend.
 *
 * Units are the catalogue's own: g/mol, J/(mol K), K, kPa, mol/dm3. */
#ifndef QOR_TPF_EOS_TPF_CATALOGUE_DATA_H
#define QOR_TPF_EOS_TPF_CATALOGUE_DATA_H

namespace tpf::catalogue {

inline constexpr int kTpfSlots = 45;
inline constexpr int kTpfBuiltInSlots = 35;

extern const int fluid_info[kTpfSlots][10];
extern const double Masse_mol_eos[kTpfSlots];
extern const double Masse_mol[kTpfSlots];
extern const double constant_R_eos[kTpfSlots];
extern const double constant_R_gp[kTpfSlots];
extern const double PR[kTpfSlots][2];
extern const double Acentric_Factor[kTpfSlots];
extern const double trip[kTpfSlots][3];
extern const double crit[kTpfSlots][3];
extern const double red[kTpfSlots][2];
extern const int nc[kTpfSlots];
extern const int constituants[kTpfSlots][3];
extern const double composition[kTpfSlots][3];
extern const int transport[kTpfSlots][2];
extern const double validity_eos[kTpfSlots][4];
extern const double validity_visc[kTpfSlots][4];
extern const double validity_thc[kTpfSlots][4];
extern const double coeff_omega[kTpfSlots][3];
extern const double coeff_lamcrit[kTpfSlots][7];
extern const double coeff_boil_v[kTpfSlots][7];
extern const double coeff_boil_h[kTpfSlots][4];

}  // namespace tpf::catalogue

#endif
