#!/usr/bin/python3
"""Reference transport properties of water for the two-phase library's tests.

Viscosity: IAPWS 2008 formulation without its critical enhancement.
Thermal conductivity: IAPWS 2011 formulation, critical enhancement included.
Densities: IAPWS-95 at the given pressure and temperature.

Run by hand with Debian's own interpreter and package (apt-get install
python3-iapws); the printed rows are frozen in tests/tpf/transport/test_water_transport.cpp.
CI never runs this script.

    /usr/bin/python3 tools/oracles/water_transport_iapws.py
"""
from iapws.iapws95 import IAPWS95
from iapws._iapws import _Viscosity

PRESSURES = (0.1, 1.0, 5.0, 10.0, 20.0, 30.0)  # MPa
TEMPERATURES = (275, 300, 350, 400, 450, 500, 550, 600, 650, 700, 750, 800)  # K


def region(p, T, state):
    """Where the industrial conductivity equation is held to the 2011 one:
    L compressed liquid up to 550 K, S steam at 0.1 MPa, '-' elsewhere."""
    liquid = state.rho > 322.0  # denser than at the critical point
    if T <= 550 and liquid:
        return "L"
    if p == 0.1 and not liquid:
        return "S"
    return "-"


def main():
    print("# p (MPa), T (K), rho (kg/m3), mu (Pa s), lambda (W/(m K)), region")
    for p in PRESSURES:
        for T in TEMPERATURES:
            state = IAPWS95(T=float(T), P=p)
            mu = _Viscosity(state.rho, float(T))
            print(f"    {{{p}, {T}.0, {state.rho:.10g}, {mu:.8e}, {state.k:.8g}, "
                  f"'{region(p, T, state)}'}},")


if __name__ == "__main__":
    main()
