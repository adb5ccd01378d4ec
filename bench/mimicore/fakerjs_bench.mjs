// SPDX-License-Identifier: MIT
// The same measurements as mimicore_bench, made with the faker-js package's public API: the closest call for
// each field kind (a few kinds have no counterpart there and are left out), and a row of the default CSV
// schema. Prints "name<TAB>per second" lines. Run by compare.sh, which installs the package.
// Run: node fakerjs_bench.mjs [seconds, default 0.3] [- | --list]: "-" reads names from standard input and
// answers each with its line; --list prints the names.
import { faker } from '@faker-js/faker';
import { createInterface } from 'node:readline';

const seconds = Number(process.argv[2] ?? 0.3);

function perSecond(make) {
  let calls = 0;
  let sink = 0;
  const start = performance.now();
  const end = start + seconds * 1000;
  let now = start;
  while (now < end) {
    for (let i = 0; i < 256; ++i) {
      const value = make();
      sink += typeof value === 'string' ? value.length : 1;
    }
    calls += 256;
    now = performance.now();
  }
  if (sink === 42) console.log('');
  return calls / ((now - start) / 1000);
}

const kinds = {
  addressStreetAddress: () => faker.location.streetAddress(),
  addressStreetName: () => faker.location.street(),
  addressBuildingNumber: () => faker.location.buildingNumber(),
  addressCity: () => faker.location.city(),
  addressState: () => faker.location.state(),
  addressStateAbbreviation: () => faker.location.state({ abbreviated: true }),
  addressCountry: () => faker.location.country(),
  addressCountryCode: () => faker.location.countryCode(),
  addressZipCode: () => faker.location.zipCode(),
  addressCounty: () => faker.location.county(),
  addressTimeZone: () => faker.location.timeZone(),
  addressLatitude: () => faker.location.latitude(),
  addressLongitude: () => faker.location.longitude(),
  addressCoordinate: () => faker.location.nearbyGPSCoordinate({
    origin: [faker.location.latitude(), faker.location.longitude()], radius: 0.1, isMetric: true }),
  nameFirstName: () => faker.person.firstName(),
  nameLastName: () => faker.person.lastName(),
  nameFullName: () => faker.person.fullName(),
  namePrefix: () => faker.person.prefix(),
  nameSuffix: () => faker.person.suffix(),
  nameTitle: () => faker.person.jobTitle(),
  internetEmail: () => faker.internet.email(),
  internetUrl: () => faker.internet.url(),
  internetUsername: () => faker.internet.username(),
  internetDomainName: () => faker.internet.domainName(),
  internetDomainWord: () => faker.internet.domainWord(),
  internetDomainSuffix: () => faker.internet.domainSuffix(),
  internetPassword: () => faker.internet.password({ length: faker.number.int({ min: 8, max: 16 }) }),
  internetIpV4Address: () => faker.internet.ipv4(),
  internetIpV6Address: () => faker.internet.ipv6(),
  phonePhoneNumber: () => faker.phone.number(),
  phoneCellPhone: () => faker.phone.number({ style: 'national' }),
  phoneSubscriberNumber: () => faker.string.numeric(4),
  businessCreditCardNumber: () => faker.finance.creditCardNumber(),
  businessCreditCardType: () => faker.finance.creditCardIssuer(),
  businessCreditCardExpiryDate: () => faker.date.future().toISOString().slice(0, 10),
  companyName: () => faker.company.name(),
  companyCatchPhrase: () => faker.company.catchPhrase(),
  companyBs: () => faker.company.buzzPhrase(),
  loremWord: () => faker.lorem.word(),
  loremWords: () => faker.lorem.words(5),
  loremSentence: () => faker.lorem.sentence(4),
  loremSentences: () => faker.lorem.sentences(3),
  loremParagraph: () => faker.lorem.paragraph(3),
  loremParagraphs: () => faker.lorem.paragraphs(3),
  loremCharacter: () => faker.string.alpha({ length: 1, casing: 'lower' }),
  loremCharacters: () => faker.string.alpha({ length: 100, casing: 'lower' }),
  numberRandomInt: () => faker.number.int({ min: 0, max: 999 }),
  numberRandomFloat: () => faker.number.float({ min: 0, max: 1000 }),
  numberRandomDouble: () => faker.number.float({ min: 0, max: 1000 }),
  numberRandomCGFloat: () => faker.number.float({ min: 0, max: 1000 }),
  commerceColor: () => faker.color.human(),
  // Ours is one to three different departments, all but the last joined by ", " and the last by " & "
  // ("Books, Toys & Garden"); faker-js makes one department a call, so the same value is made from its calls.
  commerceDepartment: () => {
    const count = faker.number.int({ min: 1, max: 3 });
    const chosen = [];
    while (chosen.length < count) {
      const department = faker.commerce.department();
      if (!chosen.includes(department)) chosen.push(department);
    }
    return chosen.length < 2 ? chosen[0] : `${chosen.slice(0, -1).join(', ')} & ${chosen.at(-1)}`;
  },
  commerceProductName: () => faker.commerce.productName(),
  commercePrice: () => faker.commerce.price(),
  appVersion: () => faker.system.semver(),
  appAuthor: () => faker.person.fullName(),
  genderType: () => faker.person.gender(),
  genderBinaryType: () => faker.person.sex(),
  bankSwiftBic: () => faker.finance.bic(),
  bankIban: () => faker.finance.iban(),
  bankBban: () => faker.finance.accountNumber(),
};

function cell(value) {
  return /[",\n]/.test(value) ? `"${value.replaceAll('"', '""')}"` : value;
}

let id = 0;
const yearAgo = () => new Date(Date.now() - 365 * 24 * 3600 * 1000);
kinds.csvDefaultSchemaRow = () => [
  String(++id), faker.person.firstName(), faker.person.lastName(), faker.internet.email(), faker.phone.number(),
  faker.location.streetAddress(), faker.location.city(), faker.location.state(), faker.location.zipCode(),
  faker.location.country(), faker.date.between({ from: yearAgo(), to: new Date() }).toISOString().slice(0, 10),
].map(cell).join(',') + '\n';

const mode = process.argv[3];
if (mode === '--list') {
  for (const name of Object.keys(kinds)) console.log(name);
} else if (mode === '-') {
  for await (const name of createInterface({ input: process.stdin })) {
    const make = kinds[name];
    console.log(`${name}\t${make ? perSecond(make).toFixed(0) : 0}`);
  }
} else {
  for (const [name, make] of Object.entries(kinds))
    console.log(`${name}\t${perSecond(make).toFixed(0)}`);
}
