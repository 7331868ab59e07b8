// Le corps d'une copie de sécurité, fait par tranches et envoyé en morceaux (donnees.js) : en clair,
// les octets mêmes de JSON.stringify du paquet ; protégé, une enveloppe dont le Base64 est canonique,
// par le Base64 de la page comme par celui du moteur. Chaque cas passe deux fois : sans Worker (tout
// dans la page), et avec (le corps bâti dans le fil des copies, donnees.js chargé comme Worker). Le
// magasin est celui du moteur (pas de façade : ni ping ni all).
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const vm = require('vm');
const { charger, RACINE } = require('./charger.js');

const MDP = 'mdp des copies';
const MIO = 1 << 20;

// Un magasin dont le JSON passe les bornes des tranches : clés d'allure entière (que JSON.stringify
// range en tête), des paires de substitution sur plusieurs Mio de caractères (décalées d'une unité
// par `decalage` : l'une des deux parités met une paire à cheval sur une borne), une moitié seule,
// des caractères à échapper (seuls aussi), une grande valeur.
function magasin(decalage = 0) {
  const s = { droit_codes: '[{"numero":"1240"}]', 'sj-profiles': '[]', 10: 'dix', 2: 'deux' };
  s['sjp-0-data'] = 'y'.repeat(MIO + decalage);
  s['sjp-a-data'] = '😀'.repeat(MIO / 2 + 5) + '\ud800 seule "guillemets" \\ \n\t\u0001';
  s['sjp-b-data'] = 'é'.repeat(MIO + 7) + '\u2028';
  s['sjp-c-data'] = 'data:application/pdf;base64,' + Buffer.alloc(700 * 1024, 7).toString('base64');
  for (const c of ['"', '\\', '\u0000', '\u001f']) s['sjp-e-' + c.charCodeAt(0)] = 'sans paire ' + c;
  return s;
}

const ADRESSE = 'http://localhost/donnees.js';
const BASE64_NATIF = 'Uint8Array.prototype.toBase64 = function () { return versBase64DuMoteur(this); };';
const versBase64DuMoteur = u => Buffer.from(u.buffer, u.byteOffset, u.byteLength).toString('base64');

// Le Worker du moteur sous Node : donnees.js chargé dans un second contexte qui se sait Worker, les
// messages clonés (les tampons transférés) d'un côté à l'autre, dans l'ordre et plus tard, comme le
// moteur. `panne` : 'demarrage' (le script ne se charge pas) ou 'chiffrement' (AES-GCM refusé dans
// le fil). `fils` reçoit chaque fil créé.
function constructeurFil({ base64Natif, panne, fils }) {
  return class Worker {
    constructor(adresse) {
      assert.equal(adresse, ADRESSE);
      this.onmessage = this.onerror = null;
      this.arrete = false;
      fils.push(this);
      if (panne === 'demarrage') {
        setImmediate(() => this.onerror({ message: 'introuvable', preventDefault() {} }));
        return;
      }
      const sub = globalThis.crypto.subtle;
      const crypto = panne === 'chiffrement'
        ? { getRandomValues: a => globalThis.crypto.getRandomValues(a), subtle: { importKey: sub.importKey.bind(sub), deriveKey: sub.deriveKey.bind(sub), encrypt: () => Promise.reject(new Error('AES-GCM indisponible')) } }
        : globalThis.crypto;
      this.portee = vm.createContext({
        console, crypto, TextEncoder, TextDecoder, setTimeout, atob, btoa, versBase64DuMoteur,
        postMessage: (m, transfert = []) => {
          const copie = structuredClone(m, { transfer: transfert });
          setImmediate(() => { if (!this.arrete) this.onmessage({ data: copie }); });
        },
      });
      vm.runInContext('globalThis.WorkerGlobalScope = function WorkerGlobalScope() {};' +
        'Object.defineProperty(WorkerGlobalScope, Symbol.hasInstance, { value: o => o === globalThis });' +
        (base64Natif ? BASE64_NATIF : ''), this.portee);
      vm.runInContext(fs.readFileSync(path.join(RACINE, 'pages/donnees.js'), 'utf8'), this.portee);
    }
    postMessage(m) {
      const copie = structuredClone(m);
      setImmediate(() => { if (!this.arrete) this.portee.onmessage({ data: copie }); });
    }
    terminate() { this.arrete = true; }
  };
}

// La page, son pont factice et les morceaux que copie_ecrire a reçus ({ entetes, octets, enRoute },
// les octets recopiés à l'arrivée, enRoute le nombre d'autres morceaux encore sans réponse à ce
// moment). `refuser(n)` : vrai quand le n-ième morceau reçu (depuis 0) doit échouer. Avec `fil`, la
// page peut lancer des Workers (`panne` : voir constructeurFil), gardés dans `fils`.
function page({ mdp = null, base64Natif = false, decalage = 0, refuser = () => false, fil = false, panne = null } = {}) {
  const morceaux = [];
  let recus = 0, enRoute = 0;
  const ordalisNatif = {
    invoke(commande, args, options) {
      if (commande === 'secret_lire') return Promise.resolve(mdp);
      if (commande === 'copie_ecrire') {
        morceaux.push({ entetes: { ...options.headers }, octets: Buffer.from(Buffer.from(args.buffer, args.byteOffset, args.byteLength)), enRoute });
        const refuse = refuser(recus++);
        enRoute++;
        // La réponse vient plus tard, comme celle du shell qui écrit : d'autres morceaux peuvent partir
        // entre-temps, de la page comme du fil.
        return new Promise(r => setTimeout(r, 2)).then(() => {
          enRoute--;
          if (refuse) throw 'No space left on device (os error 28)';
          return options.headers['x-total'] ? { interne: true, externe: 'aucun' } : null;
        });
      }
      return Promise.reject(new Error('commande inattendue : ' + commande));
    },
  };
  const fils = [], avertissements = [];
  const ctx = charger(['pages/donnees.js'], {
    globals: {
      crypto: globalThis.crypto, atob, btoa, ordalisNatif, setInterval: () => 0, alert() {}, confirm() { return false; },
      // Ceux du fil des copies (la façade, absente ici, avertit aussi).
      console: { ...console, warn: (...a) => { if (String(a[0]).includes('fil')) avertissements.push(a.join(' ')); } },
      ...(fil ? { Worker: constructeurFil({ base64Natif, panne, fils }), document: { currentScript: { src: ADRESSE } } } : {}),
    },
    stockage: magasin(decalage),
  });
  if (base64Natif) {
    ctx.versBase64DuMoteur = versBase64DuMoteur;
    vm.runInContext(BASE64_NATIF, ctx);
  }
  return { ctx, morceaux, fils, avertissements };
}

// Les copies envoyées, chacune recollée de ses morceaux, après vérification de ce que le shell exige :
// un identifiant par envoi, des morceaux qui se suivent sans trou depuis 0, la taille entière sur le
// dernier seul. Aucun morceau ne dépasse 4 Mio (et l'en-tête de l'enveloppe) : la page ne poste
// jamais une copie d'un bloc.
function copies(morceaux) {
  const envois = [];
  for (const { entetes, octets } of morceaux) {
    assert.ok(octets.length > 0 && octets.length <= 4 * MIO + 1024, `morceau de ${octets.length} octets`);
    let e = envois[envois.length - 1];
    if (!e || e.fini) {
      assert.match(entetes['x-copie'], /^[0-9a-f]{32}$/);
      assert.ok(!envois.some(a => a.id === entetes['x-copie']), 'identifiant repris');
      e = { id: entetes['x-copie'], nom: entetes['x-nom'], parts: [], taille: 0, fini: false };
      envois.push(e);
    }
    assert.deepEqual([entetes['x-copie'], entetes['x-nom'], entetes['x-position']], [e.id, e.nom, String(e.taille)]);
    e.parts.push(octets);
    e.taille += octets.length;
    if ('x-total' in entetes) {
      assert.equal(entetes['x-total'], String(e.taille));
      e.fini = true;
    }
  }
  return envois.map(e => ({ nom: e.nom, fini: e.fini, octets: Buffer.concat(e.parts) }));
}

// Le paquet attendu : celui de JSON.stringify, à la date que la copie a prise.
function attendu(date, decalage = 0) {
  const localStorage = {};
  for (const [k, v] of Object.entries(magasin(decalage))) localStorage[k] = v;
  return JSON.stringify({ format: 'ordalis-sauvegarde', version: 1, date, localStorage, pieces: {} });
}

test('le premier morceau part seul, puis deux au plus sont en route', async () => {
  const { ctx, morceaux } = page();
  ctx.localStorage.setItem('sjp-d-data', 'z'.repeat(12 * MIO));
  await ctx.ordalisDonnees.copierMaintenant();
  assert.ok(morceaux.length >= 5);
  assert.deepEqual(morceaux.slice(0, 2).map(m => m.enRoute), [0, 0]);
  assert.equal(Math.max(...morceaux.map(m => m.enRoute)), 1);
  assert.deepEqual(copies(morceaux).map(c => c.fini), [true]);
});

for (const fil of [false, true]) {
  const ou = fil ? 'avec le fil' : 'sans fil';
  for (const decalage of [0, 1]) {
    test(`${ou} : sans mot de passe (décalage ${decalage}) : les octets mêmes de JSON.stringify du paquet`, async () => {
      const { ctx, morceaux, fils, avertissements } = page({ decalage, fil });
      assert.deepEqual({ ...(await ctx.ordalisDonnees.copierMaintenant()) }, { interne: true, externe: 'aucun' });
      // Le fil a bâti la copie, et il est arrêté après elle.
      assert.deepEqual(fils.map(f => f.arrete), fil ? [true] : []);
      assert.deepEqual(avertissements, []);
      assert.ok(morceaux.length > 1, 'en plusieurs morceaux');
      const [copie, ...autres] = copies(morceaux);
      assert.deepEqual(autres, []);
      assert.ok(copie.fini);
      const { date } = JSON.parse(copie.octets.toString('utf8'));
      assert.ok(copie.octets.equals(Buffer.from(attendu(date, decalage), 'utf8')), 'octets différents de JSON.stringify');
    });
  }

  for (const base64Natif of [false, true]) {
    test(`${ou} : protégée (Base64 ${base64Natif ? 'du moteur' : 'de la page'}) : l'enveloppe s'ouvre sur le même paquet`, async () => {
      const { ctx, morceaux, fils, avertissements } = page({ mdp: MDP, base64Natif, fil });
      await ctx.ordalisDonnees.copierMaintenant();
      // Le fil a bâti et chiffré la copie, et il est arrêté après elle.
      assert.deepEqual(fils.map(f => f.arrete), fil ? [true] : []);
      assert.deepEqual(avertissements, []);
      const [copie, ...autres] = copies(morceaux);
      assert.deepEqual(autres, []);
      const env = JSON.parse(copie.octets.toString('utf8'));
      assert.equal(env.format, 'ordalis-sauvegarde-chiffree');
      assert.ok(morceaux.length >= 2, 'en plusieurs morceaux');
      assert.equal(Buffer.from(env.donnees, 'base64').toString('base64'), env.donnees, 'Base64 canonique');
      const paquet = await ctx.ordalisCoffre.dechiffrer(env, MDP);
      assert.equal(JSON.stringify(paquet), attendu(paquet.date));
    });
  }

  test(`${ou} : un morceau refusé arrête l'envoi : rien de plus n'est posté, la copie n'est pas notée faite`, async () => {
    const { ctx, morceaux } = page({ mdp: MDP, refuser: n => n === 1, fil });
    ctx.localStorage.setItem('sjp-d-data', 'z'.repeat(12 * MIO));
    await assert.rejects(ctx.ordalisDonnees.copierMaintenant(), e => e === 'No space left on device (os error 28)');
    // Le morceau parti pendant que le refusé était en route, et pas un de plus.
    assert.equal(morceaux.length, 3);
    assert.equal(ctx.localStorage.getItem('ordalis_auto_derniere'), null);
    // La suivante repart de zéro, sous un autre identifiant.
    morceaux.length = 0;
    await ctx.ordalisDonnees.copierMaintenant();
    assert.deepEqual(copies(morceaux).map(c => c.fini), [true]);
    assert.ok(ctx.localStorage.getItem('ordalis_auto_derniere'));
  });

  test(`${ou} : deux copies demandées ensemble partent l'une après l'autre, jamais mêlées`, async () => {
    const { ctx, morceaux } = page({ mdp: MDP, fil });
    const [a, b] = await Promise.all([ctx.ordalisDonnees.copierMaintenant(), ctx.ordalisDonnees.copierMaintenant()]);
    assert.deepEqual([{ ...a }, { ...b }], [{ interne: true, externe: 'aucun' }, { interne: true, externe: 'aucun' }]);
    const envois = copies(morceaux);
    assert.deepEqual(envois.map(c => c.fini), [true, true]);
    for (const c of envois) {
      const paquet = await ctx.ordalisCoffre.dechiffrer(JSON.parse(c.octets.toString('utf8')), MDP);
      assert.equal(JSON.stringify(paquet), attendu(paquet.date));
    }
  });
}

test('un fil qui ne démarre pas : la copie protégée se fait dans la page, et la console le dit', async () => {
  const { ctx, morceaux, fils, avertissements } = page({ mdp: MDP, fil: true, panne: 'demarrage' });
  assert.deepEqual({ ...(await ctx.ordalisDonnees.copierMaintenant()) }, { interne: true, externe: 'aucun' });
  assert.equal(fils.length, 1);
  assert.deepEqual(avertissements, ['[Ordalis] fil des copies : fil des copies arrêté : introuvable']);
  const [copie] = copies(morceaux);
  const paquet = await ctx.ordalisCoffre.dechiffrer(JSON.parse(copie.octets.toString('utf8')), MDP);
  assert.equal(JSON.stringify(paquet), attendu(paquet.date));
});

test('un chiffrement refusé dans le fil rejette la copie : rien n\'est envoyé ni noté, le fil est arrêté', async () => {
  const { ctx, morceaux, fils } = page({ mdp: MDP, fil: true, panne: 'chiffrement' });
  await assert.rejects(ctx.ordalisDonnees.copierMaintenant(), { message: 'AES-GCM indisponible' });
  assert.equal(morceaux.length, 0);
  assert.equal(ctx.localStorage.getItem('ordalis_auto_derniere'), null);
  assert.deepEqual(fils.map(f => f.arrete), [true]);
});
