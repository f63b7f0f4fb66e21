#!/usr/bin/env python3
"""Exact method coefficients of the explicit-model integrator's Adams and BDF
formulas, by the LSODA recurrences carried out in rational arithmetic.

Writes tests/solvers/data/cfode_tables.txt: one line per entry,
  <method> <order> elco <i> <numerator>/<denominator>
  <method> <order> tesco <k> <numerator>/<denominator>
(method 1 Adams, 2 BDF; i and k counted from 1), the entries the integrator
writes and no others. Run by hand: python3 tools/oracles/cfode_rational.py
"""
from fractions import Fraction as F
import os

ADAMS, BDF = 12, 5


def adams():
    elco, tesco = {}, {}
    elco[(1, 1)] = F(1)
    elco[(2, 1)] = F(1)
    tesco[(1, 1)] = F(0)
    tesco[(2, 1)] = F(2)
    tesco[(1, 2)] = F(1)
    tesco[(3, ADAMS)] = F(0)
    pc = [F(1)] + [F(0)] * ADAMS
    rqfac = F(1)
    for nq in range(2, ADAMS + 1):
        rq1fac = rqfac
        rqfac = rqfac / nq
        f = F(nq - 1)
        pc[nq - 1] = F(0)
        for i in range(nq, 1, -1):
            pc[i - 1] = pc[i - 2] + f * pc[i - 1]
        pc[0] = f * pc[0]
        pint = sum((-1) ** m * pc[m] / (m + 1) for m in range(nq))
        xpin = sum((-1) ** m * pc[m] / (m + 2) for m in range(nq))
        elco[(1, nq)] = pint * rq1fac
        elco[(2, nq)] = F(1)
        for i in range(2, nq + 1):
            elco[(i + 1, nq)] = rq1fac * pc[i - 1] / i
        ragq = 1 / (rqfac * xpin)
        tesco[(2, nq)] = ragq
        if nq < ADAMS:
            tesco[(1, nq + 1)] = ragq * rqfac / (nq + 1)
        tesco[(3, nq - 1)] = ragq
    return elco, tesco


def bdf():
    elco, tesco = {}, {}
    pc = [F(1)] + [F(0)] * (BDF + 1)
    rq1fac = F(1)
    for nq in range(1, BDF + 1):
        pc[nq] = F(0)
        for i in range(nq + 1, 1, -1):
            pc[i - 1] = pc[i - 2] + nq * pc[i - 1]
        pc[0] = nq * pc[0]
        for i in range(1, nq + 2):
            elco[(i, nq)] = pc[i - 1] / pc[1]
        tesco[(1, nq)] = rq1fac
        tesco[(2, nq)] = (nq + 1) / elco[(1, nq)]
        tesco[(3, nq)] = (nq + 2) / elco[(1, nq)]
        rq1fac = rq1fac / nq
    return elco, tesco


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "..", "tests", "solvers", "data", "cfode_tables.txt")
    with open(out, "w") as f:
        for method, (elco, tesco) in ((1, adams()), (2, bdf())):
            for (i, q), v in sorted(elco.items(), key=lambda e: (e[0][1], e[0][0])):
                f.write(f"{method} {q} elco {i} {v.numerator}/{v.denominator}\n")
            for (k, q), v in sorted(tesco.items(), key=lambda e: (e[0][1], e[0][0])):
                f.write(f"{method} {q} tesco {k} {v.numerator}/{v.denominator}\n")


if __name__ == "__main__":
    main()
