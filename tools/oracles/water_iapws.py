#!/usr/bin/python3
"""Reference values of water from IAPWS-95 for the two-phase library's tests.

Run by hand with Debian's own interpreter and package (apt-get install
python3-iapws); a Python installed outside Debian's packages may not see it.
The tests keep the printed values frozen; CI never runs this script.

    /usr/bin/python3 tools/oracles/water_iapws.py
"""
from iapws.iapws95 import IAPWS95


def ideal_gas_cp0():
    """cp0 (J/(kg K)) of the IAPWS-95 ideal-gas part: tests/tpf/eos/ideal_gas/test_ideal_gas.cpp."""
    print("# IAPWS-95 ideal-gas cp0, J/(kg K)")
    for T in (300.0, 500.0, 1000.0):
        # At vanishing density the ideal-gas part is what IAPWS95 reports as cp0.
        state = IAPWS95(T=T, rho=1e-6)
        print(f"{T:8.2f} {state.cp0 * 1000.0:.4f}")


def saturation_pressure():
    """Saturation pressure (Pa): tests/tpf/eos/test_sat_tables.cpp."""
    print("# IAPWS-95 saturation pressure, Pa")
    for T in (300.0, 373.0, 450.0, 600.0):
        state = IAPWS95(T=T, x=0.0)
        print(f"{T:8.2f} {state.P * 1e6:.10g}")


def single_phase_states():
    """p (Pa), cv (J/(kg K)), w (m/s), s (J/(kg K)) at (T, rho):
    tests/tpf/eos/helmholtz/test_helmholtz_props.cpp."""
    print("# IAPWS-95 T (K), rho (kg/m3), p, cv, w, s")
    for T, rho in ((300, 996.556), (300, 1005.308), (500, 0.435), (500, 4.532),
                   (500, 838.025), (900, 0.241), (900, 52.615)):
        st = IAPWS95(T=T, rho=rho)
        print(f"{T} {rho} {st.P * 1e6:.6f} {st.cv * 1e3:.8f} {st.w:.8f} {st.s * 1e3:.8f}")


def saturated_states():
    """Saturation pressure (Pa) and saturated-liquid and vapour densities
    (kg/m3) at T, and saturation temperatures at p:
    tests/tpf/eos/helmholtz/test_helmholtz_sat.cpp."""
    print("# IAPWS-95 T (K), psat (Pa), rho_l, rho_v (kg/m3)")
    for T in (273.5, 300.0, 350.0, 373.15, 400.0, 450.0, 500.0, 550.0, 600.0, 640.0):
        liq = IAPWS95(T=T, x=0.0)
        vap = IAPWS95(T=T, x=1.0)
        print(f"{T:8.2f} {liq.P * 1e6:.8g} {liq.rho:.8g} {vap.rho:.8g}")
    print("# IAPWS-95 p (Pa), Tsat (K)")
    for p in (1e5, 1e6, 1e7):
        print(f"{p:g} {IAPWS95(P=p / 1e6, x=0.0).T:.6f}")


def densities_at_pressure():
    """rho (kg/m3) at (p, T): tests/tpf/eos/helmholtz/test_helmholtz_inv.cpp."""
    print("# IAPWS-95 p (Pa), T (K), rho (kg/m3)")
    for p, T in ((1e7, 500.0), (1e6, 500.0), (1e5, 350.0), (1e5, 400.0), (3e7, 700.0)):
        print(f"{p:g} {T} {IAPWS95(P=p / 1e6, T=T).rho:.8g}")


def gas_states():
    """A gas defined on water, whose enthalpy and entropy are 2538199.57583
    J/kg and 9060.47089882 J/(kg K) at 1000 Pa and 293.15 K: p (Pa), T (K),
    rho (kg/m3), h (J/kg), s, cp, cv (J/(kg K)), w (m/s), (dp/dT)_v (Pa/K),
    (dp/drho)_T (Pa m3/kg), (drho/dT)_p (kg/(m3 K)), (dh/dp)_T (m3/kg):
    tests/th/gases/test_gas_two_phase.cpp."""
    ref = IAPWS95(P=1000.0 / 1e6, T=293.15)
    dh = 2538199.57583 - ref.h * 1e3
    ds = 9060.47089882 - ref.s * 1e3
    print("# IAPWS-95 gas states: p, T, rho, h, s, cp, cv, w, dpdT_v, dpdrho_T, drhodT_p, dhdp_T")
    for p, T in ((1000.0, 293.15), (1e5, 400.0), (1e6, 300.0), (3e7, 700.0)):
        st = IAPWS95(P=p / 1e6, T=T)
        print(f"{{{p:g}, {T}, {st.rho:.12g}, {st.h * 1e3 + dh:.12g}, {st.s * 1e3 + ds:.12g}, "
              f"{st.cp * 1e3:.12g}, {st.cv * 1e3:.12g}, {st.w:.12g}, {st.dpdT_rho * 1e6:.12g}, "
              f"{st.dpdrho_T * 1e6:.12g}, {st.drhodT_P:.12g}, {st.dhdP_T * 1e-3:.12g}}},")


if __name__ == "__main__":
    ideal_gas_cp0()
    saturation_pressure()
    single_phase_states()
    saturated_states()
    densities_at_pressure()
    gas_states()
