#!/usr/bin/python3
"""Writes tests/thh/data/iapws95_liquid.csv: liquid water properties from
IAPWS-95 (with the IAPWS 2008 viscosity and 2011 conductivity) over the range
of the moist-air liquid water characteristic, for the sanity bounds of the
liquid library's tests.

Run by hand with Debian's python3-iapws:  /usr/bin/python3 tools/make_iapws95_table.py
Columns: pressure (Pa), temperature (degC), density (kg/m3), enthalpy less its
value at 100000 Pa and 20 degC (J/kg), specific heat cp (J/(kg K)),
conductivity (W/(m K)), dynamic viscosity (Pa s)."""
import os

from iapws import IAPWS95

TEMPERATURES_C = [0.5, 5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 95]
PRESSURES_MPA = [0.1, 1, 5, 10, 20, 30, 40, 50]


def state(p_mpa, t_c):
    return IAPWS95(P=p_mpa, T=t_c + 273.15)


def main():
    h_ref = state(0.1, 20.0).h * 1000.0
    out = os.path.join(os.path.dirname(__file__), "..", "tests", "thh", "data",
                       "iapws95_liquid.csv")
    with open(out, "w") as f:
        f.write("# IAPWS-95 liquid water, made by tools/make_iapws95_table.py (iapws %s)\n"
                % __import__("iapws").__version__)
        f.write("# p_Pa,T_C,rho,h_minus_h_1e5Pa_20C,cp,lambda,mu\n")
        for p in PRESSURES_MPA:
            for t in TEMPERATURES_C:
                s = state(p, t)
                f.write("%.1f,%.2f,%.10g,%.10g,%.10g,%.10g,%.10g\n" % (
                    p * 1e6, t, s.rho, s.h * 1000.0 - h_ref, s.cp * 1000.0, s.k, s.mu))


if __name__ == "__main__":
    main()
