#!/usr/bin/env python3
"""Reference values of the composite thermal conductivity for
tests/tpf/transport/test_composite_conductivity.cpp: zero-density terms at 300 K,
methane's residual on both sides of its critical temperature and density,
ethylene's conductivity at zero density, and xenon's residual with its
critical part on the analytic van der Waals fluid of
tests/tpf/support/fake_frontend.h. Evaluated independently of the library;
run by hand, prints the values."""
import math


def dilute(rank, T):
    if rank == 0:
        return 8.00982e-5 * T - 0.0105248
    if rank == 1:
        t, x = T / 100, 251.196 / T
        c = 0.4 * (3.5 + math.exp(-183.5 / T) * (4.350794 - 10.33404 / t + 7.98159 / t**2
                                                 - 1.940558 / t**3 + 0.02387869 * t))
        G = (0.4226159 + 0.6280115 * x - 0.5387661 * x**2 + 0.6735941 * x**3
             - 0.4362677 * x**6 + 0.2255388 * x**7)
        return 0.001 * 0.475598 * math.sqrt(T) * c / G
    if rank == 4:
        return 0.03589 - 0.000175 * T + 4.551e-7 * T**2 + 1.685e-10 * T**3 - 4.828e-13 * T**4
    if rank == 12:
        return 0.0027870034 * T**0.7034007057 * math.exp(
            3.739232544 / T - 26.20316969 / T**2 + 59.82252246 / T**3 - 49.26397634 / T**4)
    if rank == 17:
        Tr = T / 300
        y = Tr ** (1 / 3)
        return 2.813791123230685 * (0.015244231368 - 0.0905313615496 * y
                                    + 0.220032138191832 * y**2 - 0.278004805199205 * y**3
                                    + 0.189554114709829 * y**4 - 0.0636328719931 * y**5
                                    + 0.00929951868906 * y**6) / Tr
    raise ValueError(rank)


def methane_residual(T, rho_m, damped):
    Tr, d = T / 190.551, rho_m / 10.139
    A = 1.5554612 * d**2
    if damped:
        th = 1 - Tr
        S = (-1.880284 * th**0.354 - 2.8526531 * th**(5 / 6) - 3.000648 * th**1.5
             - 5.251169 * th**2.5 - 13.191869 * th**(25 / 6) - 37.553961 * th**(43 / 6))
        A /= math.exp(S)
    return 0.00629638 * (A + 2.4149207 * d + 0.55166331 * d**3
                         + (0.073809553 / Tr - 0.52837734) * d**4
                         + (0.24465507 - 0.047613626 / Tr) * d**5)


def ethylene_at_zero_density(T):
    t = T ** (1 / 3)
    return (-290342.3528 / T + 468062.4952 / t**2 - 189547.83215 / t - 4826.2235392
            + 22434.09372 * t - 6620.6354818 * t**2 + 899.37717078 * T
            - 60.559143718 * t**4 + 1.6370306422 * t**5) / 1000


def xenon_background(T, rho_m):
    L = math.log(T / 1525.9253243)
    la = rho_m * (0.000264173335524 + 4.73502202366e-5 * (-0.6198732951154 - L) ** 2)
    E = 222.4871694717 / T - 18.50657092152
    Y = math.sqrt(rho_m) * (rho_m - 5.15587382303351) / 5.15587382303351
    lb = math.exp(E + (11.0124644286886 - 3621.41559218313 * T**-1.5) * rho_m**0.1
                  + (0.00514892242754 + 16.2049998648212 / T - 11.4853001847611 / T**2) * Y
                  ) - math.exp(E)
    return la + lb


class VanDerWaals:
    def __init__(self, Rs, Tc, pc, mu0=1.5e-5, mu1=2e-8):
        self.Rs, self.mu0, self.mu1 = Rs, mu0, mu1
        self.a = 27 * Rs * Rs * Tc * Tc / (64 * pc)
        self.b = Rs * Tc / (8 * pc)

    def dpdrho(self, rho, T):
        return self.Rs * T / (1 - self.b * rho) ** 2 - 2 * self.a * rho

    def dpdt(self, rho):
        return rho * self.Rs / (1 - self.b * rho)

    def mu(self, rho, T):
        return self.mu0 * math.sqrt(T / 300) + self.mu1 * rho


def xenon_critical(f, T, rho_m, mu, M=131.3, Tc=289.74, rhoc=11.0):
    rho = M * rho_m
    g = 0.001 * rho
    prho, pT = 1e4 * f.dpdrho(rho, T), 10 * f.dpdt(rho)
    eta = 10 * mu
    sigma, NA, k = 3.669e-8, 6.0225e23, 1.38054e-16
    n = g * NA / M
    xi = 1.7124 * math.sqrt(sigma**5 * n * 300 / T)
    A = 18.8495562 * eta * xi * math.sqrt(k * T * n)
    Bc = k * T**2 * pT**2 / (math.sqrt(g * prho) * A) if prho > 0 else 0.0
    return 1e-5 * Bc * math.exp(-4.25 * ((rho_m - rhoc) / rhoc) ** 4 - 18.66 * ((T - Tc) / Tc) ** 2)


if __name__ == "__main__":
    for rank in (0, 1, 4, 12, 17):
        print(f"dilute rank {rank} at 300 K:", repr(dilute(rank, 300.0)))
    for T, rho_m in ((150.0, 5.0), (190.551, 5.0), (150.0, 10.139), (250.0, 5.0), (150.0, 20.0),
                     (185.0, 9.0)):
        damped = T / 190.551 < 1 and rho_m / 10.139 < 1
        print(f"methane residual {T} K, {rho_m} mol/dm3:", repr(methane_residual(T, rho_m, damped)))
    print("ethylene at zero density, 300 K:", repr(ethylene_at_zero_density(300.0)))
    xe = VanDerWaals(8314.472 / 131.3, 289.74, 5.821e6)
    for T, rho_m in ((300.0, 8.0), (320.0, 4.0)):
        bg = xenon_background(T, rho_m)
        crit = xenon_critical(xe, T, rho_m, xe.mu(131.3 * rho_m, T))
        print(f"xenon {T} K, {rho_m} mol/dm3: background", repr(bg), "with critical", repr(bg + crit))
