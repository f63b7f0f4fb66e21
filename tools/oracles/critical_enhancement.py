#!/usr/bin/env python3
"""Reference values of the critical enhancement of thermal conductivity for
tests/tpf/transport/test_critical_enhancement.cpp: the closed forms of ammonia,
methane and helium-4 and the crossover form, evaluated independently of the
library, on the catalogue constants and on the analytic van der Waals fluids
of tests/tpf/support/fake_frontend.h. Run by hand; prints the values."""
import math


class VanDerWaals:
    """p = rho Rs T / (1 - b rho) - a rho^2, constant cv, mu = mu0 sqrt(T/300) + mu1 rho."""

    def __init__(self, Rs, Tc, pc, cv, mu0=1.5e-5, mu1=2e-8):
        self.Rs, self.cv, self.mu0, self.mu1 = Rs, cv, mu0, mu1
        self.a = 27 * Rs * Rs * Tc * Tc / (64 * pc)
        self.b = Rs * Tc / (8 * pc)

    def rhoc(self):
        return 1 / (3 * self.b)

    def dpdrho(self, rho, T):
        return self.Rs * T / (1 - self.b * rho) ** 2 - 2 * self.a * rho

    def dpdt(self, rho):
        return rho * self.Rs / (1 - self.b * rho)

    def cp(self, rho, T):
        return self.cv + T * self.dpdt(rho) ** 2 / (rho * rho * self.dpdrho(rho, T))

    def mu(self, rho, T):
        return self.mu0 * math.sqrt(T / 300) + self.mu1 * rho


def ammonia(T, rho, M=17.03026, rhoc=13.2117771543124):
    rm = rho / M
    dT = abs(T - 405.4) / 405.4
    t = 0.002 if (404.4 < T < 406.5 and (rm < 9.6 or rm > 18)) else dT
    if t != 0:
        eta_b = (1.6 * dT + 2.6) * 1e-5
        P = (2.18 - 0.12 / math.exp(17.8 * dT)) * 1e5
        N = 1.656792e-23 * T**2 * P**2 * 4.23e-9 * (1 + 1.429 * math.sqrt(dT)) / t**1.24
        xi_a = 1.34e-10 * (1 + math.sqrt(dT)) / t**0.63
        A = N / (18.849539999999998 * eta_b * xi_a) * math.exp(-36 * dT**2)
        B = 16.5 * math.log(t) + 143.35
    else:
        A, B = 100.0, -100.0
    if rm / rhoc < 0.6:
        return (rho / 141) ** 2 * A * B**2 / (B**2 + 84.6**2)
    return A * B**2 / (B**2 + (rho - 225.6) ** 2)


def methane(f, T, rho, M=16.0428, Tc=190.53, rhoc=10.15):
    R = 8.31451
    rm = rho / M
    tau, delta = Tc / T, rm / rhoc
    X = f.dpdt(rho) * 0.001 / R / rm
    Y = f.dpdrho(rho, T) * (M / 1000) / R / T
    K = 0.28631 * delta * tau / Y
    if K < 0:
        K = 1e5
    D = math.exp(-(2.646 * math.sqrt(abs((Tc - T) / Tc)) + 2.678 * ((rhoc - rm) / rhoc) ** 2))
    return 0.001 * (91.855 / (f.mu(rho, T) * 1e6 * tau**2)) * X**2 * K**0.4681 * D


def helium(f, T, rho, M=4.0026):
    x0, E, b, beta = 0.392, 2.8461, 0.27156, 0.3554
    gs, ds, rcs, Tcs, pcs = 1.1743, 4.304, 69.158, 5.18992, 227460
    if T < 3.5 or T > 12:
        return 0.0
    rm = rho / M
    kappa = 0.001 / (f.dpdrho(rho, T) * (M / 1000) * rm)
    dr, dt = abs(rho - rcs) / rcs, abs(T - Tcs) / Tcs
    F = (5 * dt) ** 2 + (4 * dr) ** 2
    if F < 1:
        x = (dt / dr) ** (1 / beta)
        y = ((x + x0) / x0) ** (2 * beta)
        W = (1 + b * y) ** ((gs - 1) / (2 * beta))
        H = E * W * (x + x0) / x0
        Hp = E * W / x0 + (gs - 1) * E * b * y * W / (x0 * (1 + b * y))
        G = dr ** (ds - 1) * (ds * H - x * Hp / beta)
        kappa = F * kappa + (1 - F) * (rcs / rho) ** 2 / G / pcs
    if not (kappa >= 0 and rho > 0):
        return 0.0
    return (1.2924514424609265e-16 * T**2 * math.sqrt(kappa) * f.dpdt(rho) ** 2
            * math.exp(-18.66 * dt**2 - 4.25 * dr**4) / (rho * f.mu(rho, T)))


def crossover(f, T, rho, M, R, pc, rhoc, nu, gam, R0, xi0, Gam, qD, Tref):
    rm = rho / M
    dchi = 1 / f.dpdrho(rho, T) - Tref / (T * f.dpdrho(rho, Tref))
    if dchi <= 0:
        return 0.0
    xi = xi0 * (dchi * pc * rm / (rhoc**2 * M / 1000) / Gam) ** (nu / gam)
    cvm, cpm = f.cv * M / 1000, f.cp(rho, T) * M / 1000
    y = qD * xi
    om = 2 / math.pi * ((cpm - cvm) / cpm * math.atan(y) + cvm / cpm * y)
    om0 = 2 / math.pi * (1 - math.exp(-1 / (1 / y + (y * rhoc / rm) ** 2 / 3)))
    k = R / 6.0221367e23
    return rm * 1000 * cpm * R0 * k * T / (6 * math.pi * f.mu(rho, T) * xi) * (om - om0)


if __name__ == "__main__":
    M, rc = 17.03026, 13.2117771543124
    print("ammonia 405.0 K, 5 mol/dm3:", repr(ammonia(405.0, 5 * M)))
    for ratio in (0.3, 0.6, 1.2):
        print(f"ammonia 420 K, {ratio} rhoc:", repr(ammonia(420.0, ratio * rc * M)))
    ch4 = VanDerWaals(518.3, 190.53, 4.59797e6, 1700.0)
    for T, rho in ((200, 100), (300, 50), (171.477, ch4.rhoc())):
        print(f"methane {T} K, {rho} kg/m3:", repr(methane(ch4, T, rho)))
    he = VanDerWaals(2077.2, 5.1953, 227460.0, 3116.0)
    for T, rho in ((10, 20), (3.5, 20), (12, 20), (4.0, 120.0), (5.3, 60)):
        print(f"helium {T} K, {rho} kg/m3:", repr(helium(he, T, rho)))
    Mc = 16.0428
    rhoc = ch4.rhoc() / Mc
    for T, rho in ((1.05 * 190.53, ch4.rhoc()), (1.2 * 190.53, 0.5 * ch4.rhoc()),
                   (1.01 * 190.53, 1.3 * ch4.rhoc())):
        value = crossover(ch4, T, rho, Mc, 8.314472, 4597.97, rhoc, 0.63, 1.239, 1.03,
                          1.94e-10, 0.0496, 2e9, 1.5 * 190.53)
        print(f"crossover {T} K, {rho} kg/m3:", repr(value))
