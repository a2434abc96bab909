#!/usr/bin/env python3
"""Error bounds of the fast paths of numeric/correctly_rounded.cpp, by propagating worst cases
through every step (see numeric/correctly_rounded.md). Units are 2^-127, the last place of the
fixed-point values; every bound is rounded up. Run: python3 tools/crmath_bounds.py"""
from fractions import Fraction as F
from math import factorial, log2, pi, sin, cos

MULTIPLY = 4          # multiply(): three partial products, below the exact value by < 4 units
RECIPROCAL = 1        # multiply_by_reciprocal(): a floor of exact partial products
ROUNDED = F(1, 2)     # a table entry or coefficient rounded to nearest
TAIL_STEP = 3 * 2**63 # one step of the 64-bit tail: 3 * 2^-64 = 3 * 2^63 units
ONE = 2**127


def series(coefficients, u_max, du, wide_terms):
    """Bound on the error of alternating_series<len(coefficients), wide_terms>, in units, for
    an argument u <= u_max (a real) known within du units; truncation not included."""
    terms = len(coefficients)
    u = F(u_max)
    error = F(0)
    if wide_terms < terms:
        # the tail: h_{terms-1} .. h_{wide_terms}, each step adds 3 * 2^-64 and shrinks the rest
        error = F(2**63)  # the last coefficient cut to 64 bits
        for _ in range(terms - 2, wide_terms - 1, -1):
            error = TAIL_STEP + u * error
    else:
        error = ROUNDED
    for k in range(wide_terms - 1, -1, -1):
        inner = coefficients[k + 1] if k + 1 < terms else 0  # partial sum below c_k, at most c_{k+1}
        error = (0 if k == 0 else ROUNDED) + MULTIPLY + u * error + F(inner) * du
    return error


def show(name, units):
    print(f"{name:58s} {float(units):14.3f} units  (2^{log2(float(units)):7.2f})")


sine = [F(1, factorial(2 * k + 1)) for k in range(7)]
cosine = [F(1, factorial(2 * k)) for k in range(7)]
atan = [F(1, 2 * k + 1) for k in range(7)]

# ---- sine and cosine ------------------------------------------------------------------------
# The reduced argument r: relative error rho_r (reduce(): window cut 2^-203 over |f| >= 2^-71,
# fraction cut to 128 bits, pi/2 rounded, product floor over a product >= 2^126).
rho_r = 2.0**-132 + 2.0**-127 + 2.0**-128.6 + 2.0**-126
print(f"reduced argument, relative error            2^{log2(rho_r):.2f}")

u_max = F(1, 2**20) * (1 + F(1, 2**40))
# table path: r_fixed within 1 unit (cut) + rho_r |r| (<= pi/4), t exact from it, u = t*t
arg = 1 + rho_r * (pi / 4) * 2**127
du = MULTIPLY + 2 * F(1, 2**10) * F(arg)
s_err = series(sine[:5], u_max, du, 3) + F(u_max) ** 5 * sine[5] * ONE
c_err = series(cosine[:6], u_max, du, 4) + F(u_max) ** 6 * cosine[6] * ONE
sin_t = F(1, 2**10) * s_err + MULTIPLY
table_sin = ROUNDED + c_err + MULTIPLY + ROUNDED + sin_t + MULTIPLY  # sin_a C + cos_a sin_t
show("table path: sin|r| or cos|r| before the argument error", table_sin)
show("table path, with the argument error", table_sin + F(arg))

# small path |r| < 2^-10: u from the magnitude (floor, < 1 unit), relative results
du_small = 1 + 2 * F(1, 2**10) * F(rho_r * 2**-10 * 2**127)
s_small = series(sine[:5], u_max, du_small, 3) + F(u_max) ** 5 * sine[5] * ONE
rel_small_sin = float(s_small) * 2.0**-127 + MULTIPLY * 2.0**-126 + rho_r * 1.0000003
show("small path: sin|r|, in units of the mantissa (< 2^128)", F(rel_small_sin * 2**128))
c_small = series(cosine[:6], u_max, du_small, 4) + F(u_max) ** 6 * cosine[6] * ONE
show("small path: cos|r| (argument error r^2 rho_r negligible)", c_small + 1)

# ---- arc tangent ----------------------------------------------------------------------------
v_max = F(1, 2**9) * (1 + F(1, 2**40))
u_atan = v_max * v_max
eps = 2.0**-53 + 2.0**-62 + 2.0**-53 + 2.0**-104  # the double reciprocal, relative
# divide() with one correction step: q = v (1 - eps^2) + eps d1 + d2 (1 + eps) / den + d3
div_err = float(v_max) * eps**2 * 2**127 + RECIPROCAL * eps + MULTIPLY * 2 + RECIPROCAL
show("divide(): the quotient v", F(div_err))
du_atan = MULTIPLY + 2 * v_max * F(div_err)
p_err = series(atan, u_atan, du_atan, 3) + u_atan**7 * F(1, 15) * ONE
atan_v = v_max * p_err + F(div_err) + MULTIPLY
show("atan c + atan v and pi/2 - atan c - atan v", atan_v + ROUNDED + ROUNDED)
# x < 2^-9: x exact, u within 1 unit, relative result
p_small = series(atan, u_atan, 1, 3) + u_atan**7 * F(1, 15) * ONE
show("x < 2^-9: atan x, in units of the mantissa (< 2^128)",
     F((float(p_small) * 2.0**-127 + MULTIPLY * 2.0**-126) * 2**128))
# x > 512: v = (1/m) 2^-e, v' = 1/m in (1/2, 1] within div error (v' <= 1 there)
div_big = 1.0 * eps**2 * 2**127 + RECIPROCAL * eps + MULTIPLY * 2 + RECIPROCAL
p_big = series(atan, u_atan, 1 + 2 * F(div_big) * v_max, 3) + u_atan**7 * F(1, 15) * ONE
big = (F(div_big) + p_big + MULTIPLY) / 2**9 + 1 + ROUNDED
show("x > 512: pi/2 - atan(1/x)", big)

# ---- arc tangent, the quick evaluation on the grid 2^-9 <= |x| <= 2^9 ----------------------
# c = 2^e (1 + k/128), |v| < 2^-9; w = W 2^-73 from the double quotient, d = |v| - w exact
# from the residual; atan |v| = w - w^3/3 + w^5 P(w^2) + d (1 - w^2), P = 1/5 - u/7 + u^2/9.
# Units of 2^-127 (u127) unless said otherwise.
eps_r = 3 * 2.0**-53 * (1 + 2.0**-50)            # R: 1 + x c, its double, the division
d_max = 2.0**-9 * (eps_r + 2.0**-53) + 2.0**-72  # |v| - w: R, the product, the cut to 2^-72
residual = d_max * 2**73 * 5 * 2**77             # (|v| - w) 2^73 D 2^n, D 2^n < 5 2^77
print(f"grid: |v| - w below 2^{log2(d_max):.2f}, the residual below 2^{log2(residual):.2f}")
# w^3 / 3: cube within 2 units of 2^-91, times 1/3; 2^65/3 rounded (1/3) times cube < 2^64
# over 2^29; the last floor.
third_err = F(2, 3) * 2**36 + F(1, 3) * 2**64 / 2**29 + 1
show("grid: w^3/3 from 64-bit words", third_err)
# the rest in doubles, at 2^-110: w^5 P <= 2^-45/5; 7 roundings on it, the sum's rounding
# and the d (1 - w^2) products (2 each on d 2^110 <= d_max 2^110), the cut to an integer, the
# residual's cut (2^30 over D 2^n > 2^77, times 2^37).
tail = 2.0**-45 / 5 * 2**110
tail_err = tail * 7 * 2.0**-53 + tail * 2.0**-53 + d_max * 2**110 * (2 * 2.0**-53 + eps_r) + 1 + 2.0**-10
show("grid: w^5 P(w^2) + d (1 - w^2) in doubles", F(tail_err * 2**17))
# what the formula leaves out: w^11/11, d (w^4 / (1 + w^2)), d^2 w
omitted = (2.0**-99 / 11 + d_max * 2.0**-36 + d_max**2 * 2.0**-9) * 2**127
show("grid: the terms left out", F(omitted))
grid_total = third_err + F(tail_err * 2**17) + F(omitted) + ROUNDED
show("grid: atan c +- atan |v|", grid_total)
