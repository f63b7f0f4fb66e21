#!/usr/bin/env python3
"""Writes the material data files of the thermal solids (data/qor/libth/data)
and prints the fit summary that data/qor/libth/README.md reproduces.

Each material follows p(T) = p0 (1 + a1 (T - T0) + a2 (T - T0)^2) with
T0 = 26.85 degC (300 K), where p0 is the published 300 K value. a1 and a2 of
specific heat and conductivity are fitted by least squares on the relative
deviations p(T)/p0 - 1 at the published temperatures inside the validity
range (the law passes through p0 at T0 exactly). The density law is
rho0 (1 - 3 alpha (T - T0)): volumetric expansion three times the published
linear coefficient alpha.

Sources (values at 300 K and at the listed temperatures):
  [A] "Thermophysical properties of selected metallic solids": Incropera,
      DeWitt, Bergman, Lavine, Fundamentals of Heat and Mass Transfer,
      Table A.1 (the same table as Mechanical Engineers' Handbook vol. 4,
      Heat-Transfer Fundamentals, Table 1).
  [B] Linear thermal expansion near room temperature: CRC Handbook of
      Chemistry and Physics, "Thermal expansion of metals and alloys"
      (pure metals); ASM Metals Handbook Desk Edition (steels, 0-100 degC
      mean); ductile iron: EN 1563 informative annex (20-400 degC mean).
  [C] Spheroidal-graphite cast iron GS 500-7 (EN-GJS-500-7, UNI 4544
      GS 500-7): EN 1563 informative annex: density 7100 kg/m3, specific
      heat 515 J/(kg K) mean over 20-500 degC, conductivity 35.2 W/(m K) at
      300 degC.

Run by hand: python3 tools/solid_materials/fit_laws.py <repository root>.
"""
import math
import os
import sys

T0_C = 26.85
K0 = 273.15

# name: (rho0, cp0, lambda0 at 300 K, alpha [1/K], tMin, tMax [degC],
#        {T [K]: (cp, lambda)} published points besides 300 K, note)
MATERIALS = {
    "pure_aluminum": (2702, 903, 237, 23.1e-6, -73.15, 526.85,
                      {200: (798, 237), 400: (949, 240), 600: (1033, 231), 800: (1146, 218)},
                      "[A] aluminum, pure; alpha [B]; melts at 660 degC"),
    "pure_copper": (8933, 385, 401, 16.5e-6, -73.15, 526.85,
                    {200: (356, 413), 400: (397, 393), 600: (417, 379), 800: (433, 366)},
                    "[A] copper, pure; alpha [B]; melts at 1085 degC"),
    "pure_iron": (7870, 447, 80.2, 11.8e-6, -73.15, 526.85,
                  {200: (384, 94.0), 400: (490, 69.5), 600: (574, 54.7), 800: (680, 43.3)},
                  "[A] iron, pure; alpha [B]; below the Curie point (770 degC)"),
    "gold": (19300, 129, 317, 14.2e-6, -73.15, 526.85,
             {200: (124, 323), 400: (131, 311), 600: (135, 298), 800: (140, 284)},
             "[A] gold; alpha [B]; melts at 1064 degC"),
    "lead": (11340, 129, 35.3, 28.9e-6, -73.15, 320.0,
             {200: (125, 36.7), 400: (132, 34.0), 600: (142, 31.4)},
             "[A] lead; alpha [B]; melts at 327.5 degC, so the range stops at 320 degC"),
    "pure_nickel": (8900, 444, 90.7, 13.4e-6, -73.15, 326.85,
                    {200: (383, 107), 400: (485, 80.2), 600: (592, 65.6)},
                    "[A] nickel, pure; alpha [B]; the range stops below the Curie point "
                    "(358 degC), where the specific heat peaks"),
    "titanium": (4500, 522, 21.9, 8.6e-6, -73.15, 526.85,
                 {200: (465, 24.5), 400: (551, 20.4), 600: (591, 19.4), 800: (633, 19.7)},
                 "[A] titanium; alpha [B]; below the alpha-beta transition (882 degC)"),
    "zinc": (7140, 389, 116, 30.2e-6, -73.15, 326.85,
             {200: (367, 118), 400: (402, 111), 600: (436, 103)},
             "[A] zinc; alpha [B] (polycrystalline mean); melts at 419.5 degC"),
    "cast_iron_GS53": (7150, 480, 35, 12.5e-6, -73.15, 500.0,
                       # cp: the linear law whose mean over 20-500 degC is 515
                       # (entered as its value at the middle, 260 degC);
                       # lambda: 35.2 at 300 degC.
                       {260 + K0: (515, None), 300 + K0: (None, 35.2)},
                       "[C] spheroidal-graphite cast iron GS 500-7; alpha [B]"),
    "plain_carbon_steel": (7854, 434, 60.5, 11.7e-6, -73.15, 526.85,
                           {400: (487, 56.7), 600: (559, 48.0), 800: (685, 39.2)},
                           "[A] plain carbon steel (Mn <= 1 %, Si <= 0.1 %); alpha [B]; "
                           "below 300 K the law is extrapolated"),
    "commercial_bronze": (8800, 420, 52, 16.2e-6, -73.15, 326.85,
                          # lambda from [A]; [A]'s specific heats of this row
                          # (785, 160 and 545 at 200, 400, 600 K) are not
                          # physical, so cp follows the relative course of
                          # pure copper's row instead.
                          {200: (420 * 356 / 385, 42), 400: (420 * 397 / 385, 52),
                           600: (420 * 417 / 385, 59)},
                          "[A] commercial bronze (90 % Cu, 10 % Al); alpha [B] "
                          "(aluminium bronze); cp course of pure copper"),
    "AISI347": (7978, 480, 14.2, 16.6e-6, -73.15, 526.85,
                {400: (513, 15.8), 600: (559, 18.9), 800: (585, 21.9)},
                "[A] stainless steel AISI 347; alpha [B]; below 300 K the law is extrapolated"),
    "AISI316": (8238, 468, 13.4, 15.9e-6, -73.15, 526.85,
                {400: (504, 15.2), 600: (550, 18.3), 800: (576, 21.3)},
                "[A] stainless steel AISI 316; alpha [B]; below 300 K the law is extrapolated"),
    "AISI304": (7900, 477, 14.9, 17.3e-6, -73.15, 526.85,
                {200: (402, 12.6), 400: (515, 16.6), 600: (557, 19.8), 800: (582, 22.6)},
                "[A] stainless steel AISI 304; alpha [B]"),
    "AISI302": (8055, 480, 15.1, 17.2e-6, -73.15, 526.85,
                {400: (512, 17.3), 600: (559, 20.0), 800: (585, 22.8)},
                "[A] stainless steel AISI 302; alpha [B]; below 300 K the law is extrapolated"),
    "AISI1010": (7832, 434, 63.9, 12.2e-6, -73.15, 526.85,
                 {400: (487, 58.7), 600: (559, 48.8), 800: (685, 39.2)},
                 "[A] carbon steel AISI 1010; alpha [B]; below 300 K the law is extrapolated"),
}

README = """# Thermal solid materials

`data/<name>.data` holds one library material of the thermal solids: a
solid definition names it as "$QOR/libth/data/<name>.data", with `QOR` the
installation folder (in the checkout, `data/qor`).

These are this project's own data: the property values are taken from
published property tables, the temperature laws are fitted by us. The files
and this page are written by `tools/solid_materials/fit_laws.py`, which holds
the published values and the fitting; change the data there and run it again.

## Format

A 0-D table file: the line `# Table format: 0D`, then exactly twelve lines,
each one number followed by a short annotation (the reader takes the first
number of a line). In order: T0 (degC), rho0 (kg/m**3), cp0 (J/kg/K),
lambda0 (W/m/K), tMin and tMax (degC), then a1 (1/K) and a2 (1/K**2) of
density, of specific heat and of conductivity. Each property follows

    p(T) = p0 (1 + a1 (T - T0) + a2 (T - T0)^2)

## How the laws were made

- T0 = 26.85 degC (300 K), and rho0, cp0, lambda0 are the published 300 K
  values, so the laws give them exactly at T0.
- Specific heat and conductivity: a1 and a2 fitted by least squares on the
  relative deviation p/p0 - 1 at the published temperatures inside the
  validity range (listed below); a single point gives a straight line through
  it (a2 = 0).
- Density: a1 = -3 alpha, with alpha the published linear thermal expansion
  coefficient near room temperature, and a2 = 0.
- Validity range: 200 K (-73.15 degC) up to the highest temperature of the data,
  below the melting point (lead: 320 degC, under its 327.5 degC melting
  point) and below the transformations a quadratic law cannot follow (nickel
  stops under its Curie point). Below 300 K the laws of the steels without
  published 200 K values are extrapolated. Every law stays positive over its
  range.

Sources:

- [A] "Thermophysical properties of selected metallic solids": Incropera,
  DeWitt, Bergman and Lavine, Fundamentals of Heat and Mass Transfer,
  Table A.1; the same table is reproduced in the Mechanical Engineers'
  Handbook, volume 4, chapter Heat-Transfer Fundamentals, Table 1.
- [B] Linear thermal expansion near room temperature: CRC Handbook of
  Chemistry and Physics, "Thermal expansion of metals and alloys" (pure
  metals); ASM Metals Handbook Desk Edition, 0-100 degC means (steels,
  aluminium bronze); EN 1563 informative annex, 20-400 degC mean (ductile
  iron).
- [C] Spheroidal-graphite cast iron GS 500-7 (UNI 4544 GS 500-7, EN-GJS-500-7),
  EN 1563 informative annex: 7100 kg/m3, specific heat 515 J/(kg K) as the
  mean over 20-500 degC, conductivity 35.2 W/(m K) at 300 degC.

## Two names

- "commercial_bronze" is the row "commercial bronze (90 % Cu, 10 % Al)" of
  table [A] (rho 8800, cp 420, lambda 52 at 300 K), not the wrought alloy
  sold as commercial bronze (UNS C22000, 90 % Cu and 10 % Zn, lambda about
  190 W/(m K)): the other fourteen names are rows of that table, so the set is
  taken from it. That row's specific heats at 200, 400 and 600 K (785, 160
  and 545 J/(kg K)) are not physical; the specific heat therefore follows
  the relative course of pure copper's row from 420 J/(kg K) at 300 K.
- "cast_iron_GS53" is a spheroidal-graphite (nodular, ductile) cast iron of
  an ordinary ferritic-pearlitic grade: "GS" is the spheroidal-graphite
  designation of the Italian and French cast-iron standards. Reference values
  rho 7150, cp 480, lambda 35 at 300 K; the specific heat rises linearly so
  that its mean over 20-500 degC is the 515 J/(kg K) of [C] (entered as the
  value at 260 degC), the conductivity passes through 35.2 W/(m K) at 300 degC.

## The twelve values

| file | T0 | rho0 | cp0 | lambda0 | tMin | tMax | rho a1 | rho a2 | cp a1 | cp a2 | lambda a1 | lambda a2 |
|---|---|---|---|---|---|---|---|---|---|---|---|---|
{values}

## Points fitted and largest deviation of the laws from them

| file | alpha (1/K) | cp points (J/(kg K)) | largest cp deviation | lambda points (W/(m K)) | largest lambda deviation | source |
|---|---|---|---|---|---|---|
{fits}
"""


def fit(p0, points):
    """a1, a2 of p0 (1 + a1 x + a2 x^2) by least squares on p/p0 - 1; one
    point gives the straight line through it."""
    xs = [t - K0 - T0_C for t, _ in points]
    ys = [v / p0 - 1.0 for _, v in points]
    if len(points) == 1:
        return ys[0] / xs[0], 0.0
    s2 = sum(x ** 2 for x in xs)
    s3 = sum(x ** 3 for x in xs)
    s4 = sum(x ** 4 for x in xs)
    b1 = sum(x * y for x, y in zip(xs, ys))
    b2 = sum(x * x * y for x, y in zip(xs, ys))
    det = s2 * s4 - s3 * s3
    return (b1 * s4 - b2 * s3) / det, (s2 * b2 - s3 * b1) / det


def law(p0, a1, a2, t_c):
    x = t_c - T0_C
    return p0 * ((1.0 + a1 * x) + (a2 * x) * x)


def rounded(v):
    return float("%.4g" % v)


def main(root):
    out = os.path.join(root, "data", "qor", "libth", "data")
    os.makedirs(out, exist_ok=True)
    value_rows, fit_rows = [], []
    for name, (rho0, cp0, lam0, alpha, tmin, tmax, pts, note) in MATERIALS.items():
        cp_pts = sorted((t, v[0]) for t, v in pts.items() if v[0] is not None)
        lam_pts = sorted((t, v[1]) for t, v in pts.items() if v[1] is not None)
        cpa1, cpa2 = map(rounded, fit(cp0, cp_pts))
        la1, la2 = map(rounded, fit(lam0, lam_pts))
        ra1 = rounded(-3 * alpha)
        values = [
            (T0_C, "T0 [degC] reference temperature (300 K)"),
            (rho0, "rho0 [kg/m**3] density at T0"),
            (cp0, "cp0 [J/kg/K] specific heat at T0"),
            (lam0, "lambda0 [W/m/K] conductivity at T0"),
            (tmin, "tMin [degC] lower end of the validity range"),
            (tmax, "tMax [degC] upper end of the validity range"),
            (ra1, "a1 of density [1/K]"),
            (0.0, "a2 of density [1/K**2]"),
            (cpa1, "a1 of specific heat [1/K]"),
            (cpa2, "a2 of specific heat [1/K**2]"),
            (la1, "a1 of conductivity [1/K]"),
            (la2, "a2 of conductivity [1/K**2]"),
        ]
        with open(os.path.join(out, name + ".data"), "w") as f:
            f.write("# Table format: 0D\n")
            for v, what in values:
                f.write("%-14s %s\n" % (repr(v) if v != int(v) else "%g" % v, what))
        # Summary: worst relative deviation of the fitted laws from the points.
        dev = lambda p0, a1, a2, ps: max(
            (abs(law(p0, a1, a2, t - K0) / v - 1) for t, v in ps), default=0.0)
        lo = min(law(p0, a1, a2, t) for p0, a1, a2 in
                 ((rho0, ra1, 0), (cp0, cpa1, cpa2), (lam0, la1, la2))
                 for t in [tmin + k * (tmax - tmin) / 49 for k in range(50)])
        assert lo > 0, name
        assert tmin < T0_C < tmax and tmin <= 0 and tmax >= 300, name
        value_rows.append("| %s | %s |" % (name, " | ".join(
            (repr(v) if v != int(v) else "%g" % v) for v, _ in values)))
        show = lambda ps: ", ".join("%g K: %.4g" % (t, v) for t, v in ps)
        fit_rows.append("| %s | %s | %s | %.2f %% | %s | %.2f %% | %s |" % (
            name, "%g" % alpha, show(cp_pts),
            100 * dev(cp0, cpa1, cpa2, cp_pts), show(lam_pts),
            100 * dev(lam0, la1, la2, lam_pts), note))
    with open(os.path.join(root, "data", "qor", "libth", "README.md"), "w") as f:
        f.write(README.format(values="\n".join(value_rows), fits="\n".join(fit_rows)))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ".")
