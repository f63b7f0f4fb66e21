/* The polynomial ideal-gas heat-capacity model: a degree-7 polynomial in
 * T/1000 with coefficients in calories. Ranks 0 to 3 are built in, ranks 4 to
 * 13 are user ranks loaded from coefficient files. The functions are declared
 * in tpf_eos.h. */
#ifndef QOR_TPF_IDEAL_GAS_CPPOLYNOM_H
#define QOR_TPF_IDEAL_GAS_CPPOLYNOM_H

#define TPF_CPPOLY_RANKS 14
#define TPF_CPPOLY_FIRST_USER_RANK 4
#define TPF_CPPOLY_COEFFICIENTS 10

#ifdef __cplusplus
extern "C" {
#endif

/* The module record: user ranks handed out in this run and every rank's
 * coefficients converted to joules. */
struct TPF_cppolynom {
  int user_count;
  double coefficients[TPF_CPPOLY_RANKS][TPF_CPPOLY_COEFFICIENTS];
};

#ifdef __cplusplus
}
#endif
#endif
