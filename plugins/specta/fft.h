/* The specta~ plug-in's signal-processing library: an in-place fast Hartley
   transform, the complex and real Fourier transforms built on it (double
   forms end in 64, the others take floats), complex operations and
   analysis windows. Lengths are powers of two from 4 to 131072.

   Half-complex layout of a real transform of length N: [0] bin 0's real
   part, [1..N/2] the real parts of bins 1..N/2, [N - k] the negated
   imaginary part of bin k (1 <= k < N/2). */
#ifndef SPECTA_FFT_H
#define SPECTA_FFT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The twiddle tables: entry k (k < 16) is cos, sin and 1 / (2 cos) of
   pi / 2^(k+1); entry 0 of the cosines is exactly 0, of the sines exactly 1;
   the half-secants start at entry 2; entries 16 to 19 are 0. */
#define SPECTA_TRIG_ENTRIES 20
extern const double specta_costab[SPECTA_TRIG_ENTRIES];
extern const double specta_sintab[SPECTA_TRIG_ENTRIES];
extern const double specta_halsec[SPECTA_TRIG_ENTRIES];

void fht64(double *data, int32_t n);
void fft64(int32_t n, double *re, double *im);
void ifft64(int32_t n, double *re, double *im);
void realfft64(int32_t n, double *data);
void realifft64(int32_t n, double *data);

void fht(float *data, int32_t n);
void fft(int32_t n, float *re, float *im);
void ifft(int32_t n, float *re, float *im);
void realfft(int32_t n, float *data);
void realifft(int32_t n, float *data);

typedef struct {
  double re;
  double im;
} t_complex;

void realToComplex(t_complex *out, double re, double im);
void complexToReal(double *re, double *im, t_complex value);
void complexAdd(t_complex *out, t_complex a, t_complex b);
void complexMultiply(t_complex *out, t_complex a, t_complex b);
/* No test for a zero divisor: the result is then inf or NaN. */
void complexDivide(t_complex *out, t_complex a, t_complex b);

void window_square(double *w, int64_t n);
void window_triangle(double *w, int64_t n);
void window_hanning(double *w, int64_t n);
void window_hamming(double *w, int64_t n);
void window_ghamming(double *w, int64_t n, double a);
void window_blackman(double *w, int64_t n);
void window_sqrtmult(double *w, int64_t n, long overlap);
void window_sqrt(double *w, int64_t n);
void window_adjsqrt(double *w, int64_t n);
double window_getscale(double *w, int64_t n, long count);
double window_getsqrtscale(double *w, int64_t n);
void window_scale(double *w, int64_t n, double x);
double window_getsum(double *w, int64_t n);

#ifdef __cplusplus
}
#endif

#endif
