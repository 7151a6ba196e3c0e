// A point or vector of three doubles, the font engine's pen and box corner.
#pragma once

#include <cmath>

namespace vek {

// Arithmetic works component by component in double, and narrowing to float happens only in Xf(),
// Yf() and Zf(), so a pen that adds up many advances doesn't gather float rounding.
class FTPoint {
 public:
  FTPoint() = default;
  FTPoint(double x, double y, double z = 0) : values_{x, y, z} {}

  FTPoint &operator+=(const FTPoint &p) {
    for (int i = 0; i < 3; ++i) values_[i] += p.values_[i];
    return *this;
  }
  // Works on a copy, so neither operand changes.
  FTPoint operator+(const FTPoint &p) const { return FTPoint(*this) += p; }
  FTPoint &operator-=(const FTPoint &p) {
    for (int i = 0; i < 3; ++i) values_[i] -= p.values_[i];
    return *this;
  }
  FTPoint operator-(const FTPoint &p) const { return FTPoint(*this) -= p; }
  FTPoint operator*(double s) const { return FTPoint(values_[0] * s, values_[1] * s, values_[2] * s); }
  // Exact comparison without tolerance: 0.1 + 0.2 doesn't equal 0.3 here, and a point holding a
  // NaN differs even from itself.
  bool operator==(const FTPoint &p) const {
    return values_[0] == p.values_[0] && values_[1] == p.values_[1] && values_[2] == p.values_[2];
  }
  bool operator!=(const FTPoint &p) const { return !(*this == p); }

  /** The point divided by its length; a zero point comes back unchanged. */
  FTPoint Normalise() const {
    const double n = std::sqrt(values_[0] * values_[0] + values_[1] * values_[1] + values_[2] * values_[2]);
    // The zero test avoids dividing by zero. For (3, 4, 0) the length is 5 and the result (0.6,
    // 0.8, 0).
    return n == 0 ? *this : FTPoint(values_[0] / n, values_[1] / n, values_[2] / n);
  }

  double X() const { return values_[0]; }
  double Y() const { return values_[1]; }
  double Z() const { return values_[2]; }
  void X(double x) { values_[0] = x; }
  void Y(double y) { values_[1] = y; }
  void Z(double z) { values_[2] = z; }
  float Xf() const { return (float)values_[0]; }
  float Yf() const { return (float)values_[1]; }
  float Zf() const { return (float)values_[2]; }

 private:
  double values_[3] = {0, 0, 0};
};

}  // namespace vek
