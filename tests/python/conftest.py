"""A run that collects no test fails instead of passing unnoticed."""


def pytest_sessionfinish(session, exitstatus):
    if session.testscollected == 0:
        session.exitstatus = 1
