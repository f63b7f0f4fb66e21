// Level-1 BLAS with unit strides, for the Krylov method's vector operations.
#ifndef QOR_LINALG_BLAS_LEVEL1_H
#define QOR_LINALG_BLAS_LEVEL1_H

extern "C" {
// These externals take every argument, scalars included, by pointer, in the Fortran calling form.
void daxpy_(const int *n, const double *a, const double *x, const int *incx, double *y,
            const int *incy);
void dcopy_(const int *n, const double *x, const int *incx, double *y, const int *incy);
void dscal_(const int *n, const double *a, double *x, const int *incx);
double ddot_(const int *n, const double *x, const int *incx, const double *y, const int *incy);
double dnrm2_(const int *n, const double *x, const int *incx);
}

namespace qor::blas {

// The stride shared by every wrapper; its address is passed because the calls take strides by
// pointer.
inline constexpr int kUnit = 1;

// The wrappers copy n and a into their own parameters so callers can pass plain values. x and y
// must each hold n elements.
inline void Axpy(int n, double a, const double *x, double *y) {
  daxpy_(&n, &a, x, &kUnit, y, &kUnit);
}
inline void Copy(int n, const double *x, double *y) { dcopy_(&n, x, &kUnit, y, &kUnit); }
inline void Scale(int n, double a, double *x) { dscal_(&n, &a, x, &kUnit); }
// Dot and Norm2 return the library routine's result directly, with unit strides on both vectors.
inline double Dot(int n, const double *x, const double *y) {
  return ddot_(&n, x, &kUnit, y, &kUnit);
}
inline double Norm2(int n, const double *x) { return dnrm2_(&n, x, &kUnit); }

}  // namespace qor::blas

#endif
