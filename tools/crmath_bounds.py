#!/usr/bin/env python3
"""Error bounds of the correctly rounded functions (numeric/correctly_rounded_sin_cos.cpp and
numeric/correctly_rounded_atan.cpp), by propagating worst cases through every step (see
numeric/correctly_rounded.md). Units are 2^-127, the last place of the fixed-point values, or
2^-128 of the 128-bit mantissa on the paths relative to the argument; every bound is rounded up.

  python3 tools/crmath_bounds.py                  prints the derivation
  python3 tools/crmath_bounds.py --check FILE...  checks the bounds that the code uses (the
      constants named *_error) against the derived ones: each must be at least its bound and at
      most 2^48 (what the rounding test can shift), and every derived bound must be in the code
      once; exits 1 otherwise."""
import re
import sys
from fractions import Fraction as F
from math import factorial, log2, pi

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


QUIET = len(sys.argv) > 1 and sys.argv[1] == "--check"
# The bound of each path, by the name of its constant in the code.
DERIVED = {}


def note(text):
    if not QUIET:
        print(text)


def show(name, units, constant=None):
    note(f"{name:58s} {float(units):14.3f} units  (2^{log2(float(units)):7.2f})")
    if constant is not None:
        DERIVED[constant] = max(float(units), DERIVED.get(constant, 0.0))


sine = [F(1, factorial(2 * k + 1)) for k in range(7)]
cosine = [F(1, factorial(2 * k)) for k in range(7)]
atan = [F(1, 2 * k + 1) for k in range(7)]

# ---- sine and cosine ------------------------------------------------------------------------
# The reduced argument r: relative error rho_r (reduce(): window cut 2^-203 over |f| >= 2^-71,
# fraction cut to 128 bits, pi/2 rounded, product floor over a product >= 2^126).
rho_r = 2.0**-132 + 2.0**-127 + 2.0**-128.6 + 2.0**-126
note(f"reduced argument, relative error            2^{log2(rho_r):.2f}")

u_max = F(1, 2**20) * (1 + F(1, 2**40))
# table path: r_fixed within 1 unit (cut) + rho_r |r| (<= pi/4), t exact from it, u = t*t
arg = 1 + rho_r * (pi / 4) * 2**127
du = MULTIPLY + 2 * F(1, 2**10) * F(arg)
s_err = series(sine[:5], u_max, du, 3) + F(u_max) ** 5 * sine[5] * ONE
c_err = series(cosine[:6], u_max, du, 4) + F(u_max) ** 6 * cosine[6] * ONE
sin_t = F(1, 2**10) * s_err + MULTIPLY
table_sin = ROUNDED + c_err + MULTIPLY + ROUNDED + sin_t + MULTIPLY  # sin_a C + cos_a sin_t
show("table path: sin|r| or cos|r| before the argument error", table_sin)
show("table path, with the argument error", table_sin + F(arg), "table_error")

# small path |r| < 2^-10: u from the magnitude (floor, < 1 unit), relative results
du_small = 1 + 2 * F(1, 2**10) * F(rho_r * 2**-10 * 2**127)
s_small = series(sine[:5], u_max, du_small, 3) + F(u_max) ** 5 * sine[5] * ONE
rel_small_sin = float(s_small) * 2.0**-127 + MULTIPLY * 2.0**-126 + rho_r * 1.0000003
show("small path: sin|r|, in units of the mantissa (< 2^128)", F(rel_small_sin * 2**128),
     "small_sine_error")
c_small = series(cosine[:6], u_max, du_small, 4) + F(u_max) ** 6 * cosine[6] * ONE
show("small path: cos|r| (argument error r^2 rho_r negligible)", c_small + 1,
     "small_cosine_error")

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
show("atan c + atan v and pi/2 - atan c - atan v", atan_v + ROUNDED + ROUNDED, "table_atan_error")
# x < 2^-9: x exact, u within 1 unit, relative result
p_small = series(atan, u_atan, 1, 3) + u_atan**7 * F(1, 15) * ONE
show("x < 2^-9: atan x, in units of the mantissa (< 2^128)",
     F((float(p_small) * 2.0**-127 + MULTIPLY * 2.0**-126) * 2**128), "series_error")
# x > 512: v = (1/m) 2^-e, v' = 1/m in (1/2, 1] within div error (v' <= 1 there)
div_big = 1.0 * eps**2 * 2**127 + RECIPROCAL * eps + MULTIPLY * 2 + RECIPROCAL
p_big = series(atan, u_atan, 1 + 2 * F(div_big) * v_max, 3) + u_atan**7 * F(1, 15) * ONE
big = (F(div_big) + p_big + MULTIPLY) / 2**9 + 1 + ROUNDED
show("x > 512: pi/2 - atan(1/x)", big, "reciprocal_error")
# x > 2^1000: pi/2 rounded, and the 1/x left out
show("x > 2^1000: pi/2", ROUNDED + F(2**127, 2**1000), "half_pi_error")

# ---- arc tangent, the quick evaluation on the grid 2^-9 <= |x| <= 2^9 ----------------------
# c = 2^e (1 + k/128), |v| < 2^-9; w = W 2^-73 from the double quotient, d = |v| - w exact
# from the residual; atan |v| = w - w^3/3 + w^5 P(w^2) + d (1 - w^2), P = 1/5 - u/7 + u^2/9.
# Units of 2^-127 (u127) unless said otherwise.
eps_r = 3 * 2.0**-53 * (1 + 2.0**-50)            # R: 1 + x c, its double, the division
d_max = 2.0**-9 * (eps_r + 2.0**-53) + 2.0**-72  # |v| - w: R, the product, the cut to 2^-72
residual = d_max * 2**73 * 5 * 2**77             # (|v| - w) 2^73 D 2^n, D 2^n < 5 2^77
note(f"grid: |v| - w below 2^{log2(d_max):.2f}, the residual below 2^{log2(residual):.2f}")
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
show("grid: atan c +- atan |v|", grid_total, "grid_error")

# ---- arc tangent, the quick evaluation off the grid ----------------------------------------
# Q(u) = 1/3 - u/5 + u^2/7 - u^3/9 at 2^-65 by Estrin's scheme: within 3 units of 2^-65.
Q_ERR = 3
q_max = F(1, 3)
# x > 2^9: v = 1/x from quick_reciprocal (2^21 + 2^20 + 1 units of 2^-125, shifted right by at
# least 8, then cut), atan v = v - v^3 Q(v^2) with V = v 2^73 rounded, U = V^2 2^-64 floor
# (u 2^82), cube V U 2^-64 floor (v^3 2^91), the product with Q at 2^-92 floor.
v_quick = F(2**21 + 2**20 + 1, 2**8) + 1
unit_92 = F(2**35)  # one unit of 2^-92
v_round = (F(1, 2**74) + v_quick / ONE) * 3 * v_max**2 * q_max * ONE  # V, times the slope
u_floor = F(1, 2**82) * v_max * q_max * ONE                     # U, times |v| Q
cube_floor = F(1, 2**91) * q_max * ONE                          # the cube, times Q
q_part = Q_ERR * F(1, 2**65) * v_max**3 * ONE                   # Q, times |v|^3
omitted_v = v_max**11 / 11 * ONE
quick_big = v_round + u_floor + cube_floor + q_part + unit_92 + omitted_v + v_quick + ROUNDED
show("quick, x > 2^9: pi/2 - atan(1/x)", quick_big, "quick_reciprocal_error")
# x < 2^-9: x = m 2^(p-64), u = x^2 as u 2^82 from two floors (< 2 units), u Q at 2^-83 floor,
# times m and shifted by 19 (units of the mantissa, m < 2^64); the omitted x u^5/11.
u_q = 2 * 2 * q_max + Q_ERR + 1  # units of 2^-83: U (2 units of 2^-82) times Q, Q times u, floor
quick_small = F(2**64) * u_q / 2**19 + 1 + v_max**10 / 11 * 2**128
show("quick, x < 2^-9: atan x, in units of the mantissa", quick_small, "quick_series_error")

# ---- sine and cosine, the quick evaluation --------------------------------------------------
# r within 2^12 units (the reduction below 2^12; the others are closer), |t| <= 2^-10, u = t^2.
t_max = F(1, 2**10)
u_quick = t_max**2
r_quick = F(2**12)
# u 2^83 from |t| 2^73 rounded (2^-74 in |t|) and a floor (2^-83): within 2^-82 in u.
du_quick = 2 * t_max * F(1, 2**74) + F(1, 2**83)
# the bracket 1/2 - u/24 + u^2/720 at 2^-64: 1/24 and 1/720 rounded, two floors, u cut to 2^-64
bracket = 1 + F(1, 24) + u_quick * (ROUNDED + 1 + ROUNDED + F(1, 720))
omitted_bracket = u_quick**3 / 40320
versine = du_quick / 2 + u_quick * (bracket * F(1, 2**64) + omitted_bracket) + F(1, 2**83)
# 1 - cos t below 2^-21 times the table entry's high word (cut, 2^-63), the floor
versine_part = lambda factor: factor * versine * ONE + F(1, 2**63) * F(1, 2**21) * ONE + 1
# t - sin t = (T u) (1/6 - u/120 + u^2/5040) at 2^-94: T u 2^92 from T (2^-74) and u (2^-82)
# and a floor; the bracket (2^-66, two floors and roundings); the floor; the omitted t^9/9!.
t_u = (F(1, 2**74) * u_quick + t_max * F(1, 2**82) + F(1, 2**92)) * F(1, 6)
sine_tail = t_u + t_max * u_quick * 2 * F(1, 2**66) + F(1, 2**94) + t_max**9 / factorial(9)
sine_quick = r_quick + ROUNDED + versine_part(F(71, 100)) + MULTIPLY + sine_tail * ONE
cosine_quick = r_quick + ROUNDED + versine_part(1) + MULTIPLY + F(71, 100) * sine_tail * ONE
show("quick sin|r|", sine_quick, "quick_error")
show("quick cos|r|", cosine_quick, "quick_error")


def check(files):
    """The *_error constants of the files against DERIVED; True when every one agrees."""
    pattern = re.compile(
        r"constexpr\s+(?:std::)?uint64_t\s+(\w+_error)\s*=\s*"
        r"(?:(\d+)|(?:std::)?uint64_t\{1\}\s*<<\s*(\d+))\s*;")
    found = {}
    for name in files:
        with open(name, encoding="utf-8") as source:
            for match in pattern.finditer(source.read()):
                value = int(match.group(2)) if match.group(2) else 2 ** int(match.group(3))
                found.setdefault(match.group(1), []).append((name, value))
    good = True
    for constant in sorted(set(found) | set(DERIVED)):
        places = found.get(constant, [])
        derived = DERIVED.get(constant)
        if derived is None:
            print(f"{constant}: in the code, but no bound is derived for it")
            good = False
        elif len(places) != 1:
            print(f"{constant}: derived 2^{log2(derived):.2f}, found {len(places)} times in the code")
            good = False
        else:
            value = places[0][1]
            verdict = "ok" if derived <= value <= 2**48 else "WRONG"
            good = good and verdict == "ok"
            print(f"{constant:24s} code 2^{log2(value):5.2f}  derived 2^{log2(derived):6.2f}  "
                  f"{verdict}")
    return good


if QUIET:
    sys.exit(0 if check(sys.argv[2:]) else 1)
